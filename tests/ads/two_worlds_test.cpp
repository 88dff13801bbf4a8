// Two games in one process: each world has its own ad facade, analytics handler and network
// initialisation, and the registry's `Instance` fields answer for the world they are asked in.
#include <gtest/gtest.h>

#include "app/runtime.h"
#include "engine/core/log.h"
#include "engine/scene/registry.h"
#include "game/ads/ads_controller.h"
#include "game/ads/analytics_handler.h"
#include "tests/support/harness.h"

using namespace br;

namespace {

// Both runtimes live in one process and differ in the outcome of their ad network's
// initialisation, so state leaking from one to the other would show up as a wrong answer in one of
// them.
TEST(TwoWorlds, EachKeepsItsOwnAdServices) {
  Log::set_echo(false);
  br::testing::TempDir dir;
  RuntimeOptions one, other;
  // Separate data directories keep the saved files of the two games apart.
  one.data_dir = dir.path() / "one";
  other.data_dir = dir.path() / "other";
  one.device_ram_mb = other.device_ram_mb = 4096;
  one.services.consent.status = other.services.consent.status = sdk::ConsentStatus::Obtained;
  other.services.ads.init = sdk::AdNetworkConfig::InitOutcome::NoStatus;
  Runtime a(one), b(other);
  std::string error;
  ASSERT_TRUE(a.boot(error)) << error;
  ASSERT_TRUE(b.boot(error)) << error;
  // The frames are interleaved so that both worlds are part-way through start-up together, for 120
  // frames each.
  for (int i = 0; i < 120; ++i) {
    a.frame();
    b.frame();
  }

  AdsController* fa = AdsController::instance(&a.world());
  AdsController* fb = AdsController::instance(&b.world());
  ASSERT_TRUE(fa && fb);
  EXPECT_NE(fa, fb);
  EXPECT_EQ(fa->world(), &a.world());
  EXPECT_NE(AnalyticsHandler::instance(&a.world()), AnalyticsHandler::instance(&b.world()));
  // The result has three states: true, false, or empty when there is no outcome. World a reports
  // true and b stays empty.
  EXPECT_EQ(AdManager::initialization(a.world()), std::optional<bool>(true));
  EXPECT_FALSE(AdManager::initialization(b.world()).has_value()) << "the other network's failure is its own";

  const TypeInfo& facade = *Registry::get().find("AdsController");
  EXPECT_FALSE(facade.static_field("Instance")->get(a.world()).is_null());
  const TypeInfo& manager = *Registry::get().find("AdmobManager");
  // The registry reads the same state by name, and the empty optional comes back as JSON null.
  EXPECT_EQ(manager.static_field("_isInitialized")->get(a.world()), true);
  EXPECT_TRUE(manager.static_field("_isInitialized")->get(b.world()).is_null());
}

}  // namespace
