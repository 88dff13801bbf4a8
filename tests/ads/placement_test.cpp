// Ad placements of the real menu and gameplay scripts with the boot scene's ad facade: the
// menu start asks for the top banner, choosing a mode or a level holds game time under the
// loading countdown, the level's scene loads the countdown's length after the plain 2-second
// wait would have, and the level start hides the rectangle banner. Runs the whole game.
#include <gtest/gtest.h>

#include "app/runtime.h"
#include "engine/core/log.h"
#include "engine/scene/registry.h"
#include "game/ads/ads_controller.h"
#include "game/frontend/main_menu.h"
#include "tests/support/harness.h"

using namespace br;

namespace {

struct PlacementCase {
  const char* name;
  bool ads_removed;
  int frames_to_load;  // from the level's choice, 60 a second
};
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class Placements : public ::testing::TestWithParam<PlacementCase> {
 protected:
  Placements() {
    Log::set_echo(false);
    options.data_dir = dir.path();
    options.device_ram_mb = 4096;
    options.services.consent.status = sdk::ConsentStatus::Obtained;
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) rt->frame();
  }
  // A MainMenu operation called by its authored name, as the menu's buttons call it.
  void menu(const char* operation, const char* argument) {
    MainMenu* m = rt->world().find_first<MainMenu>();
    ASSERT_TRUE(m) << "the menu scene is not up";
    call_operation(*m, *Registry::get().find("MainMenu")->op(operation), argument);
  }
  AdManager& manager() { return *AdsController::instance(&rt->world())->manager_ref; }
  float time_scale() { return rt->world().time().scale; }

  br::testing::TempDir dir;
  RuntimeOptions options;
  std::unique_ptr<Runtime> rt;
};

TEST_P(Placements, MenuAndLevelStartAskTheFacadeAndTheCountdownHoldsTheLevelsLoad) {
  const auto& c = GetParam();
  if (c.ads_removed) {
    auto store = Store::open(dir.path());
    store->set_int("AdsRemoved", 1);
    store->save();
  }
  rt = std::make_unique<Runtime>(options);
  std::string error;
  ASSERT_TRUE(rt->boot(error)) << error;
  // Past the start-up app-open ad, which stands the banners aside while it covers the screen.
  frames(8 * 60);
  ASSERT_EQ(rt->scenes().active_name(), "MainMenu");
  ASSERT_TRUE(AdsController::instance(&rt->world()));
  EXPECT_EQ(manager().banner_wanted[0], !c.ads_removed) << "the menu start asks for the top banner";
  EXPECT_FALSE(manager().banner_wanted[2]);

  menu("Modeselection", "Outdoor");
  EXPECT_EQ(time_scale(), c.ads_removed ? 1.0f : 0.0f) << "choosing a mode starts the countdown";
  frames(6 * 60);
  ASSERT_EQ(time_scale(), 1.0f);

  menu("LevelsSelection", "Level1");
  EXPECT_EQ(time_scale(), c.ads_removed ? 1.0f : 0.0f) << "the panel covers the screen at once";
  EXPECT_EQ(manager().banner_wanted[2], !c.ads_removed);
  frames(c.frames_to_load - 1);
  EXPECT_EQ(rt->scenes().active_name(), "MainMenu") << "one frame before";
  frames(1);
  ASSERT_EQ(rt->scenes().active_name(), "Bus1_GamePlayScene");
  EXPECT_EQ(time_scale(), 1.0f);

  frames(1);  // the gameplay controller's start
  EXPECT_FALSE(manager().banner_wanted[2]) << "the level start hides the rectangle banner";
  EXPECT_EQ(manager().banner_wanted[0], !c.ads_removed);
  rt.reset();
}

INSTANTIATE_TEST_SUITE_P(Cases, Placements,
                         ::testing::Values(PlacementCase{"with_ads", false, 7 * 60},
                                           PlacementCase{"ads_removed", true, 2 * 60}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
