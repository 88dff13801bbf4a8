// The whole game, end to end: from a fresh install the autopilot player goes from the boot
// scene through the menu's buttons into a level and drives it to its end. Each level must
// complete, pay 1500 coins per completion (per alighting passenger, plus the finish), open
// the next level, and meet every route marker its description places on the way.
#include <gtest/gtest.h>

#include <fstream>

#include "app/autoplay.h"
#include "app/runtime.h"
#include "engine/core/log.h"
#include "game/state/saved_progress.h"
#include "tests/support/harness.h"

namespace br::testing {
namespace {

// The lanes the autopilot keeps to: metres right of the street's centre line.
constexpr double kRightLane = 2, kLeftLane = -2;

struct Play {
  int mode, level, car;
  double lane = kRightLane;
};
void PrintTo(const Play& p, std::ostream* os) {
  *os << "mode " << p.mode << " level " << p.level << " vehicle " << p.car << " lane " << p.lane;
}

// Completions per level, levels 1 to 10: mode 1 ends when the four passengers have got off;
// mode 2 when they get off in the depot bay, which is the finish too; mode 3 as its door
// flow scripts each level (1, 3, 8, 9 at the finish, 6 by the accident, the rest by the
// passengers who get off: four, six at level 5, eight at level 10).
int completions(int mode, int level) {
  static const int mode3[10] = {1, 4, 1, 4, 6, 1, 4, 1, 1, 8};
  if (level > 10) return 1;
  return mode == 1 ? 4 : mode == 2 ? 5 : mode3[level - 1];
}

// The route markers the level's description places, by the tag the bus meets.
std::vector<std::string> markers_of(int mode, int level) {
  char name[64];
  std::snprintf(name, sizeof name, "assets/levels/mode%d/level%02d.json", mode, level);
  std::ifstream in(source_dir() / name);
  const json doc = json::parse(in);
  std::vector<std::string> out;
  for (const json& e : doc["events"]) {
    const std::string type = e["type"];
    if (type == "Hurdle" || type == "hurdle") continue;  // steered round
    if (e.contains("branch")) continue;                  // on the wrong turn, not taken
    out.push_back(type == "PickUp2" ? "Pickup" : type);
    if (e.value("finish", false)) out.push_back("Finish_Point");
  }
  return out;
}

class Autoplay : public ::testing::TestWithParam<Play> {};

TEST_P(Autoplay, DrivesTheLevelFromBootToItsEnd) {
  const Play p = GetParam();
  Log::set_echo(false);
  TempDir dir;
  RuntimeOptions options;
  options.data_dir = dir.path();
  int rc = -1;
  std::string out;
  {
    Runtime rt(options);
    std::string error;
    ASSERT_TRUE(rt.boot(error)) << error;
    ::testing::internal::CaptureStdout();
    rc = run_autoplay(rt, AutoplayPlan{p.mode, p.level, p.car, p.lane});
    std::cout.flush();
    out = ::testing::internal::GetCapturedStdout();
    Store& s = rt.store();
    EXPECT_EQ(s.get_int(keys::coins), kLevelReward * completions(p.mode, p.level)) << out;
    for (int m = 1; m <= 3; ++m) {
      // The demo opens a later level as if the earlier ones had been played; finishing it
      // opens the next, up to level 10.
      const int expected = m != p.mode ? 0 : p.level >= 10 ? p.level : p.level + 1;
      EXPECT_EQ(s.get_int(progress_key(m)), expected) << "mode " << m;
    }
  }
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("result: level completed"), std::string::npos) << out;
  for (const char* never : {"level failed", "barrier hit", "hurdle hit", "did not"})
    EXPECT_EQ(out.find(never), std::string::npos) << never << "\n" << out;
  for (const auto& tag : markers_of(p.mode, p.level))
    EXPECT_NE(out.find("route event: " + tag + " "), std::string::npos) << "never met " << tag << "\n" << out;
}

std::vector<Play> every_scripted_level() {
  std::vector<Play> v;
  for (int m = 1; m <= 3; ++m)
    for (int l = 1; l <= 10; ++l) v.push_back({m, l, 1});
  // The long body of vehicles 2 and 4, and levels past the scripted ten.
  v.push_back({1, 3, 4});
  v.push_back({2, 8, 2});
  v.push_back({3, 7, 2});
  v.push_back({1, 12, 1});
  v.push_back({2, 13, 3});
  v.push_back({3, 14, 1});
  // A player in the other lane meets every marker and hazard just the same.
  for (int m = 1; m <= 3; ++m)
    for (int l = 1; l <= 3; ++l) v.push_back({m, l, 1, kLeftLane});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Levels, Autoplay, ::testing::ValuesIn(every_scripted_level()), [](const auto& info) {
  return "Mode" + std::to_string(info.param.mode) + "Level" + std::to_string(info.param.level) + "Car" +
         std::to_string(info.param.car) + (info.param.lane == kLeftLane ? "LeftLane" : "");
});

}  // namespace
}  // namespace br::testing
