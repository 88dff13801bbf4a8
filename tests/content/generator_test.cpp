// The content generator: the committed gameplay scene is what the level descriptions give,
// and a description that would give a broken level is refused with its file and place.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/harness.h"
#include "tools/content/generate.h"
#include "tools/content/level_route.h"

namespace br::testing {
namespace {

// Returns the whole file as text. A file that cannot be opened gives an empty string instead of an
// error, so a missing scene shows up as a mismatch in the comparison below.
std::string read(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Regenerates the scene in memory and compares it with the committed file character for character,
// so a hand edit to the scene fails just like a description changed without regenerating.
TEST(ContentGenerator, CommittedGameplaySceneIsUpToDate) {
  const auto assets = source_dir() / "assets";
  const std::string fresh = content::generate_gameplay_scene(assets);
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both complete scenes on a mismatch.
  EXPECT_TRUE(fresh == read(assets / content::kGeneratedScene))
      << "assets/scenes/Bus1_GamePlayScene.json is out of date: run busroute-content to regenerate it";
}

// A copy of the generator's inputs in which one level file is replaced.
class BrokenDescription : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so each starts from a full copy of the valid
  // inputs and the committed assets are never written to.
  void SetUp() override {
    namespace fs = std::filesystem;
    const auto src = source_dir() / "assets";
    // copy_file does not create parent folders, so they must exist first.
    fs::create_directories(dir_.path() / "scenes/gameplay");
    fs::copy_file(src / "scenes/gameplay/base.json", dir_.path() / "scenes/gameplay/base.json");
    fs::copy(src / "levels", dir_.path() / "levels", fs::copy_options::recursive);
  }
  // The generator's error with `level_file` replaced by `text`; the file is put back after.
  std::string error_with(const std::string& level_file, const std::string& text) {
    const auto file = dir_.path() / "levels" / level_file;
    // Has to be read before the next line, because opening the file for writing empties it.
    const std::string original = read(file);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // generator reads it.
    std::ofstream(file) << text;
    // Stays in place when the generator accepts the text; a case's expected parts are then not
    // found and the failure prints this instead.
    std::string error = "(no error)";
    try {
      content::generate_gameplay_scene(dir_.path());
    } catch (const content::ContentError& e) {
      error = e.what();
    }
    std::ofstream(file) << original;
    return error;
  }
  TempDir dir_;
};

// Each case swaps in one faulty level file while the rest stay valid, so the refusal can only come
// from that text.
TEST_F(BrokenDescription, IsRefusedWithItsFileAndWhatIsWrong) {
  struct Case {
    const char* file;
    const char* text;
    // Every part must occur in the message, in no particular order; the rest of the wording is
    // free to change.
    std::vector<std::string> says;
  };
  // Events are placed by distance in metres along the route. In the corner case the route turns
  // after 160 m, so a Pickup at 150 is 10 m away, inside the 12 m limit. On a straight 300 m route
  // a Drop at 290 lies past the last allowed place, 280. A route moved to x = 3 leaves exactly
  // 3.00 m uncovered on one side. A branch starting at (120, 160) is off a route that runs along x
  // = 0, while one from (0, 160) to (0, 300) lies on top of it.
  const Case cases[] = {
      {"mode1/level03.json", "{\"route\": [[0, 0], [0, 300]], \"events\": [", {"mode1/level03.json", "malformed JSON"}},
      {"mode1/level03.json", R"({"route": [[0, 0], [0, 300]], "events": [{"type": "Pickupp", "at": 50}]})",
       {"mode1/level03.json", "events[0].type", "unknown route event 'Pickupp'"}},
      {"mode1/level03.json", R"({"route": [[0, 0], [0, 300]], "events": [{"type": "Pickup"}]})", {"events[0].at", "missing"}},
      {"mode1/level03.json", R"({"route": [[0, 0], [0, 300]], "events": [{"type": "Pickup", "at": 50}]})",
       {"mode1/level03.json", "needs 1 \"Drop\" event(s) in mode 1 level 3"}},
      {"mode1/level03.json", R"({"route": [[0, 0], [0, 300]], "events": [{"type": "Drop", "at": 50}, {"type": "Pickup", "at": 150}]})",
       {"events[0]", "\"Drop\" must come after \"Pickup\""}},
      {"mode1/level03.json",
       R"({"route": [[0, 0], [0, 160], [120, 160]], "events": [{"type": "Pickup", "at": 150}, {"type": "Drop", "at": 250}]})",
       {"events[0].at", "within 12 m of a corner"}},
      {"mode1/level03.json", R"({"route": [[0, 0], [0, 300]], "events": [{"type": "Pickup", "at": 50}, {"type": "Drop", "at": 290}]})",
       {"events[1].at", "must lie between 8 m and 280 m"}},
      {"mode2/level03.json", R"({"route": [[0, 0], [0, 300]], "events": [{"type": "Pickup", "at": 50}, {"type": "Drop", "at": 200}]})",
       {"needs 1 \"DoorLaser\""}},
      {"mode2/level04.json",
       R"({"route": [[0, 0], [0, 300]], "events": [{"type": "Pickup", "at": 50}, {"type": "hurdle", "at": 100, "side": 3}, {"type": "Drop", "at": 200}]})",
       {"events[1].side", "across the driving line"}},
      {"mode1/level09.json",
       R"({"route": [[0, 0], [0, 300]], "events": [{"type": "Pickup", "at": 50}, {"type": "Hurdle", "at": 100, "side": -5}, {"type": "Drop", "at": 200}]})",
       {"events[1].side", "on the driving line"}},
      // A route beside the street's centre line: its markers miss part of the carriageway.
      {"mode1/level03.json", R"({"route": [[3, 0], [3, 300]], "events": [{"type": "Pickup", "at": 50}, {"type": "Drop", "at": 200}]})",
       {"mode1/level03.json", "marker 'Pickup' leaves a gap of 3.00 m on the left of the carriageway"}},
      {"mode1/level03.json", R"({"route": [[60, 0], [60, 300]], "events": [{"type": "Pickup", "at": 50}, {"type": "Drop", "at": 200}]})",
       {"mode1/level03.json", "marker 'Pickup' stands on no street"}},
      {"mode1/level03.json",
       R"({"route": [[0, 0], [0, 300]], "events": [{"type": "Pickup", "at": 50}, {"type": "Again", "at": 100}, {"type": "Drop", "at": 200}]})",
       {"events[1]", "no stop with passengers follows it"}},
      {"mode1/level03.json",
       R"({"route": [[0, 0], [0, 300]], "events": [{"type": "Pickup", "at": 50}, {"type": "FailMessage", "at": 100}, {"type": "Drop", "at": 200}]})",
       {"events[1].branch", "missing: a \"FailMessage\" stands on the wrong turn"}},
      {"mode1/level03.json",
       R"({"route": [[0, 0], [0, 300]], "events": [{"type": "Pickup", "at": 50}, {"type": "FailMessage", "at": 20, "branch": [[120, 160], [240, 160]]}, {"type": "Drop", "at": 200}]})",
       {"events[1].branch", "must start on the level's route"}},
      {"mode1/level03.json",
       R"({"route": [[0, 0], [0, 300]], "events": [{"type": "Pickup", "at": 50}, {"type": "FailMessage", "at": 20, "branch": [[0, 160], [0, 300]]}, {"type": "Drop", "at": 200}]})",
       {"events[1].branch", "runs along the level's route"}},
      {"mode1/level03.json",
       R"({"route": [[0, 0], [0, 300]], "events": [{"type": "Pickup", "at": 50, "branch": [[0, 160], [120, 160]]}, {"type": "Drop", "at": 200}]})",
       {"events[0].branch", "only a \"FailMessage\""}},
      {"mode3/level05.json", R"({"route": [[0, 0], [0, 300]], "events": [{"type": "Pickup", "at": 50}, {"type": "Drop", "at": 200}]})",
       {"needs 1 \"PickUp2\" event(s) in mode 3 level 5"}},
      {"mode1/level12.json", R"({"route": [[0, 0], [0, 300]], "events": [{"type": "Heart", "at": 50}]})",
       {"needs 1 \"Accident\""}},
      {"mode1/level12.json", R"({"route": [[0, 0], [0, 300]], "events": [{"type": "Mid_CutScene", "at": 50, "scene": "circus"}]})",
       {"events[0].scene", "unknown scene 'circus'", "expected crossing"}},
  };
  for (const Case& c : cases) {
    // Several cases replace the same file, so the text is what identifies a failing one.
    SCOPED_TRACE(c.text);
    const std::string e = error_with(c.file, c.text);
    for (const auto& part : c.says) EXPECT_NE(e.find(part), std::string::npos) << e;
  }
}

// Covers a file that is absent, which error_with cannot do because it always writes one.
TEST_F(BrokenDescription, MissingLevelFileIsNamed) {
  // Level 14 lies beyond the ten levels with stops, so this also shows that the later levels are
  // required.
  std::filesystem::remove(std::filesystem::path(dir_.path()) / "levels/mode2/level14.json");
  try {
    content::generate_gameplay_scene(dir_.path());
    // Without this line a generator that threw nothing would let the test pass.
    ADD_FAILURE() << "generated without mode 2 level 14";
  } catch (const content::ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("mode2/level14.json: cannot open"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace br::testing
