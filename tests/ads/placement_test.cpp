// Ad placements in the game flow: the level-loading placement's countdown holds game time, so
// the gameplay scene loads the countdown's length after the plain 2-second wait would have.
// The menu's own level loading is stood in for by its three steps.
#include <fstream>

#include "tests/ads/ads_fixture.h"

using namespace br;
using namespace br::testing;

namespace {

// What the level page does when a level is chosen: the placement, then 2 s of game time.
struct LevelLoading : Script {
  Sequence load_Scene() {
    AdsController::instance(world())->show_interstitial_after_countdown();
    AdsController::instance(world())->show_rectangle_banner();
    co_await wait(2.0);
    world()->service<SceneManager>()->load("Bus1_GamePlayScene");
  }
};

struct PlacementCase {
  const char* name;
  bool ads_removed;
  int frames_to_load;  // 60 a second
};

class LevelLoadingPlacement : public AdsScenario, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(LevelLoadingPlacement, DelaysTheSceneLoadByTheCountdown) {
  const auto& c = GetParam();
  if (c.ads_removed) h.store().set_int("AdsRemoved", 1);
  auto gameplay = h.dir() / "gameplay.json";
  std::ofstream(gameplay) << R"({"name": "Bus1_GamePlayScene", "objects": [{"name": "Level"}]})";
  boot({gameplay});
  h.seconds(3);
  ASSERT_EQ(h.scenes.active_name(), "MainMenu");

  auto& level = h.world.create("LevelPage").add_component<LevelLoading>();
  level.start_sequence("load_Scene", level.load_Scene());
  EXPECT_EQ(h.world.time().scale, c.ads_removed ? 1.0f : 0.0f) << "the panel covers the screen at once";
  EXPECT_EQ(manager().banner_wanted[2], !c.ads_removed);
  h.frames(c.frames_to_load - 1);
  EXPECT_EQ(h.scenes.active_name(), "MainMenu") << "one frame before";
  h.frames(1);
  EXPECT_EQ(h.scenes.active_name(), "Bus1_GamePlayScene");
  EXPECT_EQ(h.world.time().scale, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelLoadingPlacement,
                         ::testing::Values(PlacementCase{"with_ads", false, 7 * 60},
                                           PlacementCase{"ads_removed", true, 2 * 60}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
