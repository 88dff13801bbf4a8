// App-open ads: the start-up window, the 4-hour expiry by the local clock, the one-shot skip
// after a full-screen ad of the facade, and foreground returns through the app-state notifier.
#include "sdk/ads/ad_network.h"
#include "tests/ads/ads_fixture.h"

using namespace br;
using namespace br::testing;

namespace {

class AppOpen : public AdsScenario {
 protected:
  bool app_open_shown() {
    auto ad = network().shown_ad();
    return ad && ad->format() == sdk::AdFormat::AppOpen;
  }
  void go(sdk::AppState s) {
    services->app_state().set_state(s);
    h.frames(1);
  }
  void background_and_back() {
    go(sdk::AppState::Background);
    go(sdk::AppState::Foreground);
  }
  void boot_and_hold_an_ad() {
    config.ads.init_latency = 0.5;
    config.ads.load_latency = 3.5;
    boot();
    ASSERT_TRUE(run_until([&] { return manager()._appOpenAd != nullptr; }));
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
  ASSERT_TRUE(run_until([&] { return manager()._appOpenAd != nullptr; }));
  EXPECT_EQ(app_open_shown(), GetParam().shown_at_startup);
  EXPECT_EQ(manager().showFirstOpen, GetParam().shown_at_startup);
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
  auto held = manager()._appOpenAd;
  auto& clock = services->clock();
  EXPECT_EQ(clock.now().seconds_until(manager()._expireTime), 4 * 3600.0 - 0.0) << "loaded this frame";
  clock.advance(clock.now().seconds_until(manager()._expireTime) - GetParam().before_expiry);
  Log::clear();
  manager().OnAppStateChanged(sdk::AppState::Foreground);
  EXPECT_EQ(app_open_shown(), GetParam().shown);
  EXPECT_EQ(logged(ads_line("Showing app open ad.")), GetParam().shown);
  if (!GetParam().shown) {
    EXPECT_TRUE(held->destroyed()) << "replaced by a new load";
    EXPECT_TRUE(logged(ads_line("Destroying app open ad.")));
    EXPECT_TRUE(logged(ads_line("App open ad is not ready yet.")));
  }
}

INSTANTIATE_TEST_SUITE_P(Clock, Expiry,
                         ::testing::Values(ExpiryCase{"at_3h59", 60, true}, ExpiryCase{"at_4h00", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppOpen, SkipAfterAnInterstitialSwallowsOneForegroundReturn) {
  boot_and_hold_an_ad();
  ASSERT_TRUE(run_until([&] { return filled(manager()._interstitialAd); }));
  facade().ShowInterstitialAd_Admob();
  ASSERT_TRUE(network().close_shown());
  h.frames(1);
  EXPECT_FALSE(manager().canShowAppOpen);
  background_and_back();
  EXPECT_FALSE(app_open_shown());
  EXPECT_TRUE(manager().canShowAppOpen) << "re-armed";
  background_and_back();
  EXPECT_TRUE(app_open_shown());
}

TEST_F(AppOpen, SkipAlsoSwallowsTheStartupShowing) {
  config.ads.load_latency = 1.5;
  boot();
  h.frames(1);
  manager().canShowAppOpen = false;
  ASSERT_TRUE(run_until([&] { return manager()._appOpenAd != nullptr; }));
  EXPECT_FALSE(app_open_shown());
  EXPECT_TRUE(manager().showFirstOpen);
  EXPECT_TRUE(manager().canShowAppOpen);
}

TEST_F(AppOpen, ForegroundWhileLoadingStartsASecondLoad) {
  config.ads.load_latency = 20;
  boot();
  ASSERT_TRUE(run_until([&] { return initialized(); }));
  EXPECT_EQ(network().loads_started(sdk::AdFormat::AppOpen), 1);
  background_and_back();
  EXPECT_EQ(network().loads_started(sdk::AdFormat::AppOpen), 2);
  EXPECT_TRUE(logged(ads_line("App open ad is not ready yet.")));
  go(sdk::AppState::Foreground);
  EXPECT_EQ(network().loads_started(sdk::AdFormat::AppOpen), 2) << "no change of state, no notification";
}

TEST_F(AppOpen, CoveringAdHidesWantedBannersUntilItCloses) {
  config.ads.load_latency = 1.5;
  component("AdmobManager")["SecondslimitToShowAppOpen"] = 0;
  boot();
  h.frames(1);
  facade().ShowBanner_TopAddaptive();
  facade().ShowBanner_MrectBottomLeft();
  ASSERT_TRUE(run_until([&] { return manager()._appOpenAd != nullptr; }));
  background_and_back();
  ASSERT_TRUE(app_open_shown());
  EXPECT_EQ(manager()._bannerShowingForAppOpen, (std::vector<bool>{true, false, true}));
  EXPECT_FALSE(manager()._bannerViews[0]->visible());
  network().close_shown();
  h.frames(1);
  EXPECT_TRUE(logged(ads_line("App open ad full screen content closed.")));
  EXPECT_TRUE(manager()._bannerViews[0]->showing());
  EXPECT_TRUE(manager()._bannerViews[2]->showing());
  EXPECT_EQ(network().loads_started(sdk::AdFormat::AppOpen), 2) << "a new ad is loaded at once";
  h.seconds(2);
  const auto& events = services->analytics().events();
  bool paid = false;
  for (const auto& e : events)
    if (e["params"].contains(", adValue.Value = 1500") &&
        e["params"][", adValue.Value = 1500"] ==
            std::string(", Formate = AppOpen, _AppOpen AdId = ") + AdmobManager::kTestAppOpenId)
      paid = true;
  EXPECT_TRUE(paid);
}

TEST_F(AppOpen, ShowFailureRestoresBannersAndReloads) {
  config.ads.show_error = true;
  config.ads.load_latency = 1.5;
  component("AdmobManager")["SecondslimitToShowAppOpen"] = 0;
  boot();
  h.frames(1);
  facade().ShowBanner_TopAddaptive();
  ASSERT_TRUE(run_until([&] { return manager()._appOpenAd != nullptr; }));
  background_and_back();
  h.frames(1);  // the failure arrives at the next frame boundary
  EXPECT_TRUE(Log::contains("App open ad failed to open full screen content with error : Code: 0"));
  EXPECT_TRUE(manager()._bannerShowing[0]);
  EXPECT_EQ(network().loads_started(sdk::AdFormat::AppOpen), 2);
}

TEST_F(AppOpen, GatedLoadLogsItsFirstLineThenLowRam) {
  Platform::of(h.world).set_device_memory_mb(1000);
  component("AdmobManager")["StopShowingAdsOnLowEndDevices"] = true;
  boot();
  h.frames(1);
  Log::clear();
  manager().LoadAppOpenAd();
  ASSERT_EQ(Log::history().size(), 2u);
  EXPECT_EQ(Log::history()[0].text, ads_line("Loading app open ad."));
  EXPECT_EQ(Log::history()[1].text, ads_line("LowRAM"));
  EXPECT_EQ(services->app_state().subscribers(), 0u);
}

}  // namespace
