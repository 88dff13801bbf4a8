// App-open ads: the start-up window, the 4-hour expiry by the local clock, the one-shot skip
// after a full-screen ad of the facade, and foreground returns through the app-state notifier.
#include "sdk/ads/ad_network.h"
#include "tests/ads/ads_fixture.h"

using namespace br;
using namespace br::testing;

namespace {

// Takes app-open ads through start-up, foreground returns, expiry, closing and failed shows on the
// harness's frames and the simulated clock. Config values and scene patches have to be set first,
// because boot() builds the services and writes the patched scene to disk. After that a typical
// test waits with run_until until the manager holds an ad, then sends app-state changes. What is
// on screen is read from the network, and the reasons for it from the manager's flags, above all
// can_show_app_open, the one-shot skip that the facade's full-screen ads arm.
class AppOpen : public AdsScenario {
 protected:
  // False both when nothing is shown and when the ad on screen has another format.
  bool app_open_shown() {
    auto ad = network().shown_ad();
    return ad && ad->format() == sdk::AdFormat::AppOpen;
  }
  void go(sdk::AppState s) {
    services->app_state().set_state(s);
    h.frames(1);
  }
  // Both steps are needed: setting Foreground while already in the foreground is no change of
  // state and notifies nobody.
  void background_and_back() {
    go(sdk::AppState::Background);
    go(sdk::AppState::Foreground);
  }
  // The ad arrives at 0.5 + 3.5 = 4.0 s, too late for the start-up window, so the manager keeps it
  // unshown. A failed ASSERT here returns only from this helper, not from the calling test.
  void boot_and_hold_an_ad() {
    config.ads.init_latency = 0.5;
    config.ads.load_latency = 3.5;
    boot();
    ASSERT_TRUE(run_until([&] { return manager().app_open_ad != nullptr; }));
    ASSERT_FALSE(app_open_shown());
  }
};

struct StartupCase {
  const char* name;
  double load_latency;  // after 0.5 s of initialisation
  bool shown_at_startup;
};

class Startup : public AppOpen, public ::testing::WithParamInterface<StartupCase> {};

TEST_P(Startup, ShownOnlyWhenTheAdArrivesInsideTheWindow) {
  config.ads.init_latency = 0.5;
  config.ads.load_latency = GetParam().load_latency;
  boot();
  ASSERT_TRUE(run_until([&] { return manager().app_open_ad != nullptr; }));
  // No frame runs between the ad's arrival and this check, so a start-up showing must happen in
  // the same frame as the load.
  EXPECT_EQ(app_open_shown(), GetParam().shown_at_startup);
  EXPECT_EQ(manager().shown_first_open, GetParam().shown_at_startup);
  EXPECT_TRUE(logged(ads_line("showFirstOpen = False")));
  EXPECT_TRUE(Log::contains("App open ad loaded with response : { \"Response ID\": \"sim-"));
  if (!GetParam().shown_at_startup) {
    background_and_back();
    EXPECT_TRUE(logged(ads_line("App State changed to : Foreground")));
    EXPECT_TRUE(app_open_shown()) << "held for the next foreground return";
  }
}

INSTANTIATE_TEST_SUITE_P(Latency, Startup,
                         ::testing::Values(StartupCase{"two_seconds", 1.5, true},
                                           StartupCase{"four_seconds", 3.5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ExpiryCase {
  const char* name;
  double before_expiry;  // seconds left on the local clock at the foreground return
  bool shown;
};

class Expiry : public AppOpen, public ::testing::WithParamInterface<ExpiryCase> {};

TEST_P(Expiry, ExpiresFourHoursAfterLoadingByTheLocalClock) {
  boot_and_hold_an_ad();
  // Kept aside because the manager replaces an expired ad, and destroyed() has to be read on the
  // old one.
  auto held = manager().app_open_ad;
  auto& clock = services->clock();
  EXPECT_EQ(clock.now().seconds_until(manager().app_open_expires), 4 * 3600.0 - 0.0) << "loaded this frame";
  // For at_3h59 this advances 14400 - 60 = 14340 s and leaves 60 s; for at_4h00 it advances the
  // full 14400 s and lands exactly on the expiry.
  clock.advance(clock.now().seconds_until(manager().app_open_expires) - GetParam().before_expiry);
  Log::clear();
  // The handler is called directly, without go(), so no frame runs and the clock keeps the exact
  // distance set above.
  manager().on_app_state_changed(sdk::AppState::Foreground);
  EXPECT_EQ(app_open_shown(), GetParam().shown);
  EXPECT_EQ(logged(ads_line("Showing app open ad.")), GetParam().shown);
  if (!GetParam().shown) {
    EXPECT_TRUE(held->destroyed()) << "replaced by a new load";
    EXPECT_TRUE(logged(ads_line("Destroying app open ad.")));
    EXPECT_TRUE(logged(ads_line("App open ad is not ready yet.")));
  }
}

// With 0 seconds left the ad already counts as expired, so the moment of expiry belongs to the
// refused side.
INSTANTIATE_TEST_SUITE_P(Clock, Expiry,
                         ::testing::Values(ExpiryCase{"at_3h59", 60, true}, ExpiryCase{"at_4h00", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppOpen, SkipAfterAnInterstitialSwallowsOneForegroundReturn) {
  boot_and_hold_an_ad();
  ASSERT_TRUE(run_until([&] { return filled(manager().interstitial_ads); }));
  facade().show_interstitial();
  ASSERT_TRUE(network().close_shown());
  h.frames(1);
  // Closing the interstitial does not re-arm app-open ads; the next foreground return does, by
  // using up the skip.
  EXPECT_FALSE(manager().can_show_app_open);
  background_and_back();
  EXPECT_FALSE(app_open_shown());
  EXPECT_TRUE(manager().can_show_app_open) << "re-armed";
  background_and_back();
  EXPECT_TRUE(app_open_shown());
}

TEST_F(AppOpen, SkipAlsoSwallowsTheStartupShowing) {
  config.ads.load_latency = 1.5;
  boot();
  h.frames(1);
  // Set by hand to put the manager in the state that a full-screen ad of the facade would leave,
  // before the app-open ad arrives.
  manager().can_show_app_open = false;
  ASSERT_TRUE(run_until([&] { return manager().app_open_ad != nullptr; }));
  EXPECT_FALSE(app_open_shown());
  // The start-up attempt counts as made although nothing was shown, and the same attempt uses up
  // the skip.
  EXPECT_TRUE(manager().shown_first_open);
  EXPECT_TRUE(manager().can_show_app_open);
}

TEST_F(AppOpen, ForegroundWhileLoadingStartsASecondLoad) {
  // Twenty seconds keep the first load pending through the whole test.
  config.ads.load_latency = 20;
  boot();
  ASSERT_TRUE(run_until([&] { return initialized(); }));
  EXPECT_EQ(network().loads_started(sdk::AdFormat::AppOpen), 1);
  background_and_back();
  // A return that finds no ad starts a load without waiting for the pending one, so the count goes
  // from 1 to 2.
  EXPECT_EQ(network().loads_started(sdk::AdFormat::AppOpen), 2);
  EXPECT_TRUE(logged(ads_line("App open ad is not ready yet.")));
  go(sdk::AppState::Foreground);
  EXPECT_EQ(network().loads_started(sdk::AdFormat::AppOpen), 2) << "no change of state, no notification";
}

TEST_F(AppOpen, CoveringAdHidesWantedBannersUntilItCloses) {
  config.ads.load_latency = 1.5;
  // A limit of 0 closes the start-up window, so the ad is held for the foreground return below.
  component("AdmobManager")["SecondslimitToShowAppOpen"] = 0;
  boot();
  h.frames(1);
  facade().show_top_banner();
  facade().show_rectangle_banner();
  ASSERT_TRUE(run_until([&] { return manager().app_open_ad != nullptr; }));
  background_and_back();
  ASSERT_TRUE(app_open_shown());
  // Units 0 and 2 are the top and rectangle banners; unit 1 was never requested, so it has nothing
  // to restore.
  EXPECT_EQ(manager().banner_hidden_for_app_open, (std::vector<bool>{true, false, true}));
  EXPECT_FALSE(manager().banner_views[0]->visible());
  network().close_shown();
  h.frames(1);
  EXPECT_TRUE(logged(ads_line("App open ad full screen content closed.")));
  EXPECT_TRUE(manager().banner_views[0]->showing());
  EXPECT_TRUE(manager().banner_views[2]->showing());
  EXPECT_EQ(network().loads_started(sdk::AdFormat::AppOpen), 2) << "a new ad is loaded at once";
  h.seconds(2);
  const auto& events = services->analytics().events();
  bool paid = false;
  // The amount is part of the parameter's key, while format and unit id are in its value, so both
  // are matched. contains() goes first because a const json must not be indexed with a missing
  // key.
  for (const auto& e : events)
    if (e["params"].contains(", adValue.Value = 1500") &&
        e["params"][", adValue.Value = 1500"] ==
            std::string(", Formate = AppOpen, _AppOpen AdId = ") + AdManager::kTestAppOpenId)
      paid = true;
  EXPECT_TRUE(paid);
}

TEST_F(AppOpen, ShowFailureRestoresBannersAndReloads) {
  config.ads.show_error = true;
  config.ads.load_latency = 1.5;
  component("AdmobManager")["SecondslimitToShowAppOpen"] = 0;
  boot();
  h.frames(1);
  facade().show_top_banner();
  ASSERT_TRUE(run_until([&] { return manager().app_open_ad != nullptr; }));
  background_and_back();
  h.frames(1);  // the failure arrives at the next frame boundary
  EXPECT_TRUE(Log::contains("App open ad failed to open full screen content with error : Code: 0"));
  // hide_banners_for_app_open clears this wish, so it has to be set again once the show has
  // failed.
  EXPECT_TRUE(manager().banner_wanted[0]);
  EXPECT_EQ(network().loads_started(sdk::AdFormat::AppOpen), 2);
}

TEST_F(AppOpen, GatedLoadLogsItsFirstLineThenLowRam) {
  Platform::of(h.world).set_device_memory_mb(1000);
  component("AdmobManager")["StopShowingAdsOnLowEndDevices"] = true;
  boot();
  h.frames(1);
  // Drops the boot lines, so the history holds just what the direct call below writes, in order.
  Log::clear();
  manager().load_app_open();
  ASSERT_EQ(Log::history().size(), 2u);
  EXPECT_EQ(Log::history()[0].text, ads_line("Loading app open ad."));
  EXPECT_EQ(Log::history()[1].text, ads_line("LowRAM"));
  // With the gate closed the manager has no subscription to the app state, so foreground returns
  // do not reach it.
  EXPECT_EQ(services->app_state().subscribers(), 0u);
}

}  // namespace
