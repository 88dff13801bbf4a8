// What the fuzzers found, kept found: each crash as a case with the error it must now give, and
// every seed and crash input of fuzz/ replayed through the fuzz targets' own code.
// Depends on fuzz/fuzz_inputs.h (scene loader, runtime, console, store) and the fixtures in
// tests/fixtures/reliability/.
#include <gtest/gtest.h>

#include "fuzz/fuzz_inputs.h"
#include "tests/reliability/store_files.h"

namespace br::reliability {
namespace {

std::vector<fs::path> inputs_in(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

struct ReplayCase {
  const char* dir;  // under fuzz/
  void (*run)(std::string_view);
};

void PrintTo(const ReplayCase& c, std::ostream* out) { *out << c.dir; }

class FuzzInputReplay : public ::testing::TestWithParam<ReplayCase> {};

// A violated invariant aborts the test program, as it crashes the fuzzer.
TEST_P(FuzzInputReplay, EveryInputRunsClean) {
  const auto inputs = inputs_in(fs::path(BUSROUTE_SOURCE_DIR) / "fuzz" / GetParam().dir);
  ASSERT_FALSE(inputs.empty());
  for (const auto& file : inputs) {
    SCOPED_TRACE(file.string());
    EXPECT_NO_THROW(GetParam().run(read_file(file)));
  }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, FuzzInputReplay,
                         ::testing::Values(ReplayCase{"corpus/scene", fuzz::scene_input},
                                           ReplayCase{"regressions/scene", fuzz::scene_input},
                                           ReplayCase{"corpus/console", fuzz::console_input},
                                           ReplayCase{"regressions/console", fuzz::console_input}),
                         [](const auto& info) {  // "corpus/scene" -> "CorpusScene"
                           std::string name;
                           bool upper = true;
                           for (const char* c = info.param.dir; *c; ++c) {
                             if (*c != '/') name += upper ? static_cast<char>(std::toupper(*c)) : *c;
                             upper = *c == '/';
                           }
                           return name;
                         });

// Scene files that escaped as other exceptions than SceneError, which the scene manager does
// not catch: the game ended on them.
TEST(SceneLoaderRegression, BadFilesAreSceneErrorsThatSayWhere) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {R"({"objects": [{"position": [1e400, 0, 0]}]})", "malformed JSON ([json.exception.out_of_range.406] number overflow parsing '1e400')"},
      {R"({"name": 77777})", "scene.json: name: expected a string"},
  };
  ScratchDir dir;
  const fs::path file = dir.path() / "scene.json";
  for (const Case& c : cases) {
    write_file(file, c.text);
    try {
      load_scene_file(file);
      ADD_FAILURE() << c.text << ": loaded";
    } catch (const SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.text << " -> " << e.what();
      EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
  }
}

// The build list reads each scene's name before the scenes are checked; a bad name must reach
// that check instead of ending the game there.
TEST(SceneLoaderRegression, BuildListWithABadSceneNameFailsTheCheck) {
  ScratchDir dir;
  write_file(dir.path() / "build.json", R"({"scenes": ["menu.json"]})");
  write_file(dir.path() / "menu.json", R"({"name": ["Menu"], "objects": []})");
  World world;
  SceneManager scenes(world);
  ASSERT_NO_THROW(scenes.load_build_list(dir.path() / "build.json"));
  EXPECT_EQ(scenes.build_list().at(0).name, "menu");
  EXPECT_THROW(scenes.validate_all(), SceneError);
}

// The console over the fixture game, as `busroute console` runs it.
class ConsoleRegression : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::set_echo(false);
    RuntimeOptions options;
    options.data_dir = dir_.path();
    rt_ = std::make_unique<Runtime>(options);
    std::string error;
    ASSERT_TRUE(rt_->boot_with(fuzz::fixtures() / "console/build.json", 0, error)) << error;
    console_ = std::make_unique<Console>(*rt_);
    add_physics_commands(*console_, *rt_);
    add_service_commands(*console_, *rt_);
  }
  json reply(const std::string& line) {
    const std::string text = console_->reply(line);
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    return json::parse(text);  // throws, failing the test, unless it is JSON
  }

  ScratchDir dir_;
  std::unique_ptr<Runtime> rt_;
  std::unique_ptr<Console> console_;
};

// Bytes that are not UTF-8 come back in errors, keys and names; writing the reply threw and
// ended the console.
TEST_F(ConsoleRegression, RepliesToBytesThatAreNotUtf8AreJsonLines) {
  const json missing = reply("get /Bus\xff");
  EXPECT_FALSE(missing["ok"]);
  EXPECT_EQ(missing["error"], "no object at /Bus\xEF\xBF\xBD") << "U+FFFD in place of the byte";
  EXPECT_TRUE(reply("setpref \xc3 5")["ok"]);
  EXPECT_EQ(reply("prefs")["prefs"]["\xEF\xBF\xBD"], 5);
  EXPECT_FALSE(reply("fly\xe2\x82")["ok"]);
}

// NaN passed every range check, and converting it (or a huge number) to an integer is undefined;
// a DT too short for the clock made `advance` run forever.
TEST_F(ConsoleRegression, NumbersOutsideEveryRangeGetAClearError) {
  struct Case {
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {"frames nan", "frames N: expected a whole number from 0"},
      {"frames 1e300", "frames N: expected a whole number from 0"},
      {"frames 1 nan", "frames DT: expected seconds from 0 to 10"},
      {"advance nan", "advance SECONDS: expected 0 to 100000"},
      {"advance 1 nan", "advance DT: expected seconds above 0, at most 10"},
      {"advance 1 1e-50", "advance: more than 10000000 frames; use a longer DT"},
      {"get ChaseCamera.target[nan]", "ChaseCamera.target[nan]: expected a whole index from 0"},
      {"get ChaseCamera.target[1e30]", "ChaseCamera.target[1e30]: expected a whole index from 0"},
      {"get ChaseCamera.target/99999999999999999999999", "/Bus has no child 99999999999999999999999 (it has 4)"},
      {"drive nan 0", "THROTTLE: expected a number from -1 to 1, got 'nan'"},
      {"drive 0 -nan", "STEER: expected a number from -1 to 1, got '-nan'"},
  };
  for (const Case& c : cases) {
    const json r = reply(c.line);
    EXPECT_FALSE(r["ok"]) << c.line;
    EXPECT_EQ(r.value("error", ""), c.error) << c.line;
  }
  EXPECT_EQ(reply("frames 1")["frames"], 1) << "the game is untouched";
}

TEST_F(ConsoleRegression, AdvanceStopsWhenItsFramesCannotMoveTheClock) {
  ASSERT_TRUE(reply("advance 10 0.25")["ok"]);
  const json r = reply("advance 0.000000002 0.0000000000000002");
  EXPECT_TRUE(r["ok"]) << r.dump();
  EXPECT_NEAR(r["realTime"].get<double>(), 10, 1e-6);
}

// Keys were read back up to their first NUL byte, so two keys became one and a value was lost.
TEST(StoreRegression, KeysWithNulBytesReadBackWhole) {
  ScratchDir dir;
  const std::string first("coins\0a", 7), second("coins\0b", 7);
  {
    auto store = Store::open(dir.path());
    store->set_int(first, 1);
    store->set_int(second, 2);
    store->set_int("coins", 3);
  }
  auto store = Store::open(dir.path());
  EXPECT_EQ(contents(*store), (Contents{{first, 1}, {second, 2}, {"coins", 3}}));
}

}  // namespace
}  // namespace br::reliability
