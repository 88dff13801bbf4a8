// Full-screen ads through the manager and the facade: reload after a close, the interstitial
// loading countdown, rewarded fallbacks, the ads-removed switch.
#include "sdk/ads/ad_network.h"
#include "tests/ads/ads_fixture.h"

using namespace br;
using namespace br::testing;

namespace {

// Checks interstitials, rewarded ads and rewarded interstitials from request to close, including
// the countdown that stops game time before an ad. The facade decides whether to show, which
// format to use and whether to arm the app-open skip; the manager holds the loaded ads, reloads
// them and runs the actions. Scene and config patches go before start(), which boots and waits for
// initialisation, and loads may still be pending when it returns. Time runs by harness frames, 60
// to a second, also while the time scale is 0.
class FullScreen : public AdsScenario {
 protected:
  void start() {
    // The start-up app-open window is closed, so no app-open ad covers the screen here.
    component("AdmobManager")["SecondslimitToShowAppOpen"] = 0;
    boot();
    // Ends at initialisation, not at a loaded ad, so tests that need one wait for it separately. A
    // failure here leaves only this helper.
    ASSERT_TRUE(run_until([&] { return initialized(); }));
  }
  Object& obj(const char* path) { return h.at(path); }
  // Reads the text the player would see, so the countdown is checked through the scene and not
  // through its internal counter.
  std::string countdown_text() {
    return obj("/AdsServices/LoadingCanvas/TimerPanel/Countdown").get_component<Text>()->text;
  }
  bool active(const char* path) { return obj(path).active_self(); }
  void wait_for_interstitial() {
    ASSERT_TRUE(run_until([&] { return filled(manager().interstitial_ads); }));
  }
};

TEST_F(FullScreen, ClosedInterstitialReloadsAndAShowInBetweenIsNotReady) {
  start();
  wait_for_interstitial();
  facade().show_interstitial();
  EXPECT_FALSE(manager().can_show_app_open) << "the facade arms the app-open skip";
  // Held past the close, so the old ad can still be asked whether it was destroyed.
  auto shown = network().shown_ad();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->format(), sdk::AdFormat::Interstitial);
  ASSERT_TRUE(network().close_shown());
  h.frames(1);
  EXPECT_TRUE(logged(ads_line("Interstitial ad 0 full screen content closed. ")));
  EXPECT_TRUE(shown->destroyed()) << "the reload destroys the old ad first";
  EXPECT_FALSE(manager().interstitial_ads[0]);
  manager().show_interstitial(0);
  EXPECT_TRUE(logged(ads_line("Interstitial ad 0 is not ready yet.")));
  // Three loads: the first, the reload after the close, and one more from the show that found the
  // slot empty.
  EXPECT_EQ(network().loads_started(sdk::AdFormat::Interstitial), 3);
}

TEST_F(FullScreen, ShowErrorReloadsAndLogsTheError) {
  start();
  wait_for_interstitial();
  // Switched on after the load, so the ad is there and only its showing fails.
  network().config().show_error = true;
  manager().show_interstitial(0);
  h.frames(1);
  EXPECT_TRUE(Log::contains("Interstitial ad 0 failed to open full screen content with error : Code: 0"));
  // The first load plus the reload that follows the failed show.
  EXPECT_EQ(network().loads_started(sdk::AdFormat::Interstitial), 2);
}

TEST_F(FullScreen, PaidRecordsGoToAnalyticsWithTheirFormatLabels) {
  start();
  wait_for_interstitial();
  manager().show_interstitial(0);
  h.frames(1);
  EXPECT_TRUE(logged(ads_line("Interstitial ad  0 paid 1500 USD.")));
  const auto& events = services->analytics().events();
  ASSERT_FALSE(events.empty());
  const auto& e = events.back();
  EXPECT_EQ(e["name"], "adValue.CurrencyCode = USD");
  // The amount sits in the parameter's key, the format label and unit id in its value.
  EXPECT_EQ(e["params"][", adValue.Value = 1500"],
            std::string(", Formate = Interstitial, Interstitial Ad Id = ") + AdManager::kTestInterstitialId);
}

// Countdown length in seconds, and whether an interstitial is ready when it ends.
struct CountdownCase {
  const char* name;
  int countdown;
  bool loaded;
};

class Countdown : public FullScreen, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(Countdown, HoldsTimeScaleZeroForItsLengthInRealTime) {
  const auto& c = GetParam();
  component("AdsController")["_LoadingAdStuff"]["_CountdownTime"] = c.countdown;
  if (!c.loaded) {
    // Without fill no ad ever arrives, so start() is not followed by a wait in this case.
    config.ads.fill = false;
    component("AdsController")["TestMode"] = false;
  }
  start();
  if (c.loaded) wait_for_interstitial();
  h.seconds(0.5);
  // Taken after half a second so that the loads begun at start-up are already counted.
  const int loads = network().loads_started(sdk::AdFormat::Interstitial);
  EXPECT_FALSE(active("/AdsServices/LoadingCanvas"));

  facade().show_interstitial_after_countdown();
  if (c.countdown > 0) {
    EXPECT_TRUE(active("/AdsServices/LoadingCanvas"));
    EXPECT_TRUE(active("/AdsServices/LoadingCanvas/TimerPanel"));
    EXPECT_TRUE(active("/AdsServices/LoadingCanvas/BackGround"));
    // The call itself stops game time and opens the panels; no frame has run yet.
    EXPECT_EQ(h.world.time().scale, 0.0f);
    const double game_time = h.world.time().time;
    // Each number stays for 60 frames, so a countdown of 5 shows 5, 4, 3, 2, 1 and ends after 300
    // frames, or 5 s of real time. A length of 0 skips the loop, and the checks after it then hold
    // straight after the call.
    for (int shown = c.countdown; shown >= 1; --shown) {
      EXPECT_EQ(countdown_text(), std::to_string(shown));
      h.frames(59);
      EXPECT_EQ(countdown_text(), std::to_string(shown)) << "one frame before the second ends";
      EXPECT_EQ(h.world.time().scale, 0.0f);
      h.frames(1);
    }
    EXPECT_NEAR(h.world.time().time, game_time, 1e-9) << "game time stood still";
  }
  EXPECT_EQ(countdown_text(), "0");
  EXPECT_FALSE(active("/AdsServices/LoadingCanvas/TimerPanel"));
  EXPECT_EQ(h.world.time().scale, 1.0f);
  // With an ad the canvas stays open behind it; without one it has to close, or it would keep
  // covering the game.
  EXPECT_EQ(active("/AdsServices/LoadingCanvas"), c.loaded) << "closes without an ad";
  auto shown = network().shown_ad();
  EXPECT_EQ(shown != nullptr, c.loaded);
  // The skip is armed only if an ad was really shown, so a failed countdown costs no app-open ad.
  EXPECT_EQ(manager().can_show_app_open, !c.loaded);
  EXPECT_EQ(network().loads_started(sdk::AdFormat::Interstitial), loads) << "the countdown requests no load";
}

INSTANTIATE_TEST_SUITE_P(Cases, Countdown,
                         ::testing::Values(CountdownCase{"loaded", 5, true}, CountdownCase{"not_loaded", 5, false},
                                           CountdownCase{"zero_decides_at_once", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FullScreen, CountdownEndsEarlyWhenShowWhenLoadedFindsTheAd) {
  config.ads.load_latency = 2.5;
  start();
  facade().show_interstitial_countdown(0, {.show_when_loaded = true, .show_backdrop = false});
  EXPECT_FALSE(active("/AdsServices/LoadingCanvas/BackGround"));
  // The return of the time scale to 1 marks the end of the countdown; frames go on while it is 0,
  // so waiting by frames works.
  ASSERT_TRUE(run_until([&] { return h.world.time().scale == 1.0f; }, 6));
  EXPECT_TRUE(network().shown_ad());
  // The ad needs 2.5 s to load, so the countdown must have ended soon after its arrival.
  EXPECT_LT(h.world.time().real_time, 4.5);
}

TEST_F(FullScreen, CountdownsFaultFreeWithoutTheirPanelObjects) {
  // Replaces the whole settings object, so the canvas, panels and text have no references and only
  // the length of 2 s remains.
  component("AdsController")["_LoadingAdStuff"] = {{"_CountdownTime", 2}};
  start();
  facade().show_interstitial_after_countdown();
  h.seconds(2);
  EXPECT_EQ(h.world.time().scale, 1.0f);
  EXPECT_EQ(Log::error_count(), 0);
}

// ---- rewarded --------------------------------------------------------------------------------

struct RewardedCase {
  const char* name;
  std::string rewarded_id, rewarded_interstitial_id;  // an invalid id never loads
  const char* shown;                                  // format shown, or "" for none
  int rewards, failures;
  // True if the next foreground return is to be swallowed, that is, can_show_app_open ends up
  // false.
  bool skip_armed;
};

class RewardedFallback : public FullScreen, public ::testing::WithParamInterface<RewardedCase> {};

TEST_P(RewardedFallback, PicksTheReadyFormatOrCallsTheFailure) {
  const auto& c = GetParam();
  // In test mode the ads carry the manager's built-in test ids, so it is turned off to let the ids
  // of the row count.
  component("AdsController")["TestMode"] = false;
  component("AdmobManager")["_RewardedAdUnit"] = json::array({{{"ANDROID", c.rewarded_id}}});
  component("AdmobManager")["_RewardedInterstitalAdUnit"] = json::array({{{"ANDROID", c.rewarded_interstitial_id}}});
  start();
  h.seconds(11);  // every unit has had its load
  int rewards = 0, failures = 0;
  // Counts taken before the request, so that only the loads it causes are compared.
  const int rewarded_loads = network().loads_started(sdk::AdFormat::Rewarded);
  const int ri_loads = network().loads_started(sdk::AdFormat::RewardedInterstitial);
  facade().show_rewarded({[&] { ++rewards; }, [&] { ++failures; }});
  auto shown = network().shown_ad();
  EXPECT_EQ(shown ? std::string(sdk::name(shown->format())) : std::string(), c.shown);
  if (shown) {
    // The reward has to be earned while the ad is still on screen, hence before the close.
    EXPECT_TRUE(network().earn_reward());
    network().close_shown();
    h.frames(1);
  }
  EXPECT_EQ(rewards, c.rewards);
  EXPECT_EQ(failures, c.failures);
  EXPECT_EQ(manager().can_show_app_open, !c.skip_armed);
  if (std::string(c.shown) == "rewarded_interstitial") {
    EXPECT_EQ(network().loads_started(sdk::AdFormat::Rewarded), rewarded_loads + 1) << "asks for a rewarded ad too";
    EXPECT_TRUE(services->analytics().events().back()["params"].contains(", Ad Type = RewardedInterstitial "));
  }
  if (std::string(c.shown).empty()) {
    // When neither format is ready, the request still asks for a rewarded interstitial, so a later
    // try may find one.
    EXPECT_EQ(network().loads_started(sdk::AdFormat::RewardedInterstitial), ri_loads + 1);
  }
}

// Two different well-formed ids let both formats load side by side, unlike "bad id" in the rows
// below.
const std::string kGood = "ca-app-pub-1111111111111111/3000000001";
const std::string kGood2 = "ca-app-pub-1111111111111111/4000000001";

// A ready rewarded ad wins even if a rewarded interstitial is ready too; that one is used only as
// the fallback, and the failure action only when both are missing.
INSTANTIATE_TEST_SUITE_P(Cases, RewardedFallback,
                         ::testing::Values(RewardedCase{"rewarded_ready", kGood, kGood2, "rewarded", 1, 0, true},
                                           RewardedCase{"interstitial_fallback", "bad id", kGood2,
                                                        "rewarded_interstitial", 1, 0, true},
                                           RewardedCase{"neither_ready", "bad id", "bad id", "", 0, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FullScreen, RewardedClosedWithoutRewardCallsNeitherActionAndReloads) {
  start();
  ASSERT_TRUE(run_until([&] { return filled(manager().rewarded_ads); }));
  int calls = 0;
  facade().show_rewarded({[&] { ++calls; }, [&] { ++calls; }});
  network().close_shown();
  h.frames(1);
  // Closing early is neither a reward nor a failure, so callers must not expect one of the two
  // actions after every showing.
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(logged(ads_line("Rewarded ad full screen content closed.")));
  EXPECT_TRUE(logged(ads_line("Rewarded ad full screen content opened.")));
}

TEST_F(FullScreen, RewardedIndexOutsideTheTableCallsTheFailureAndLoadsNothing) {
  start();
  int failures = 0;
  const int loads = network().loads_started(sdk::AdFormat::Rewarded);
  manager().show_rewarded(5, {nullptr, [&] { ++failures; }});
  // An index past the table reports failure, whereas a missing unit configuration calls no action,
  // as NoUnits checks.
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(network().loads_started(sdk::AdFormat::Rewarded), loads);
}

TEST_F(FullScreen, RewardedCountdownRequestsTheMissingAdAndShowsItWhenLoaded) {
  config.ads.load_latency = 1.5;
  start();
  ASSERT_FALSE(manager().rewarded_ads[0]);
  int rewards = 0;
  facade().show_rewarded_countdown(0, {[&] { ++rewards; }, nullptr}, {.show_when_loaded = true});
  // Initialisation has requested no rewarded ad by now, so this single load comes from the
  // countdown.
  EXPECT_EQ(network().loads_started(sdk::AdFormat::Rewarded), 1) << "requested after the time scale step";
  ASSERT_TRUE(run_until([&] { return h.world.time().scale == 1.0f; }, 6));
  ASSERT_TRUE(network().shown_ad());
  EXPECT_EQ(network().shown_ad()->format(), sdk::AdFormat::Rewarded);
  EXPECT_TRUE(active("/AdsServices/LoadingCanvas")) << "left active after a rewarded countdown";
  // The action runs on the reward itself; the ad is not closed in this test.
  network().earn_reward();
  h.frames(1);
  EXPECT_EQ(rewards, 1);
}

TEST_F(FullScreen, RewardedInterstitialWithoutFailureActionOnlyRequestsALoad) {
  // Keeps each load pending, so no rewarded interstitial becomes ready during the test.
  config.ads.load_latency = 100;
  start();
  int rewards = 0;
  const int loads = network().loads_started(sdk::AdFormat::RewardedInterstitial);
  // With only a reward action given, there is no failure to call, and the request for a load is
  // the sole effect.
  manager().show_rewarded_interstitial(0, [&] { ++rewards; });
  EXPECT_EQ(network().loads_started(sdk::AdFormat::RewardedInterstitial), loads + 1);
  EXPECT_EQ(rewards, 0);
  manager().show_rewarded_interstitial(3, [&] { ++rewards; });
  EXPECT_TRUE(logged(ads_line("RewardedInterstitial ad is not ready yet.")));
  int failures = 0;
  // The same index with a failure action takes the other path: the action runs and a different
  // line is logged.
  manager().show_rewarded_interstitial(3, {nullptr, [&] { ++failures; }});
  EXPECT_EQ(failures, 1);
  EXPECT_TRUE(logged(ads_line("Rewarded_Interstitalad is not ready yet, failed.")));
}

TEST_F(FullScreen, GatedRewardedRequestCallsTheFailureAndManagerCallsNone) {
  Platform::of(h.world).set_device_memory_mb(512);
  component("AdmobManager")["StopShowingAdsOnLowEndDevices"] = true;
  // Boots without start(), so the test does not depend on initialisation completing on a gated
  // device.
  boot();
  h.frames(1);
  ASSERT_TRUE(manager().low_ram);
  int failures = 0;
  manager().show_rewarded(0, {nullptr, [&] { ++failures; }});
  // The manager leaves the failure action alone when gated; the facade calls it, so callers
  // waiting for an answer should go through the facade.
  EXPECT_EQ(failures, 0);
  facade().show_rewarded({nullptr, [&] { ++failures; }});
  EXPECT_EQ(failures, 1);
  facade().show_interstitial_after_countdown();
  h.seconds(5);
  EXPECT_EQ(h.world.time().scale, 1.0f);
  EXPECT_FALSE(active("/AdsServices/LoadingCanvas"));
}

// ---- ads removed -----------------------------------------------------------------------------

struct RemovedCase {
  const char* name;
  // Empty means that the key is not written at all, which differs from storing 0.
  std::optional<int> stored;
  bool removed;
};

class AdsRemoved : public FullScreen, public ::testing::WithParamInterface<RemovedCase> {};

TEST_P(AdsRemoved, OnlyTheValueOneRemovesBannersAndInterstitials) {
  const auto& c = GetParam();
  // Stored before the boot, so the value is there when the facade sets ads_removed.
  if (c.stored) h.store().set_int("AdsRemoved", *c.stored);
  start();
  wait_for_interstitial();
  EXPECT_EQ(facade().ads_removed, c.removed);
  Log::clear();
  facade().show_top_banner();
  facade().hide_rectangle_banner();
  facade().destroy_banner(1);
  facade().show_interstitial();
  EXPECT_EQ(Log::contains("_Banner"), !c.removed);
  EXPECT_EQ(network().shown_ad() != nullptr, !c.removed);
  // Frees the screen for the next part; where ads are removed nothing is shown, so the result is
  // not checked.
  network().close_shown();
  h.frames(1);

  facade().show_interstitial_after_countdown();
  // A stopped time scale shows that the countdown has begun; with ads removed it must not start.
  EXPECT_EQ(h.world.time().scale, c.removed ? 1.0f : 0.0f);
  h.seconds(5);

  // Rewarded ads are not affected.
  ASSERT_TRUE(run_until([&] { return filled(manager().rewarded_ads); }));
  // The countdown may have ended in an interstitial, which has to go before a rewarded ad can be
  // shown.
  network().close_shown();
  int failures = 0;
  facade().show_rewarded({nullptr, [&] { ++failures; }});
  ASSERT_TRUE(network().shown_ad());
  EXPECT_EQ(network().shown_ad()->format(), sdk::AdFormat::Rewarded);
  // Fails only if the key exists although this row stored nothing.
  EXPECT_FALSE(h.store().has_key("AdsRemoved") && !c.stored) << "the facade never writes the key";
}

// The value 2 shows that the switch compares with 1 and does not accept just any non-zero number.
INSTANTIATE_TEST_SUITE_P(Stored, AdsRemoved,
                         ::testing::Values(RemovedCase{"one", 1, true}, RemovedCase{"two", 2, false},
                                           RemovedCase{"absent", std::nullopt, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
