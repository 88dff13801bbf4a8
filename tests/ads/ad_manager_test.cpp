// Ad manager start-up: memory gating, consent before or after initialisation, the tri-state
// initialisation, unit tables and the one-by-one unit loading in scaled time.
#include <fstream>
#include <sstream>

#include "tests/ads/ads_fixture.h"

using namespace br;
using namespace br::testing;

namespace {

// Boots the ads scene against the simulated services and checks the ad manager through its state,
// its log lines and the network's counts of started loads. Settings that start-up depends on are
// changed before boot(); frames are then stepped until a line or state appears. Waits whose exact
// length matters are counted in frames, at 60 a second.
class ManagerCore : public AdsScenario {};

// The switch and the device's megabytes are the inputs; gated is the outcome expected from them.
struct GatingCase {
  const char* name;
  bool stop_on_low_end;
  int device_mb;
  bool gated;
};

class Gating : public AdsScenario, public ::testing::WithParamInterface<GatingCase> {};

TEST_P(Gating, ComparesDeviceMegabytesWithTheThreshold) {
  const auto& c = GetParam();
  // Both inputs are in place before boot(), so a single frame is enough to see the comparison's
  // result.
  Platform::of(h.world).set_device_memory_mb(c.device_mb);
  component("AdmobManager")["StopShowingAdsOnLowEndDevices"] = c.stop_on_low_end;
  boot();
  h.frames(1);
  EXPECT_EQ(manager().min_ram, 1024) << "converted to megabytes in place";
  EXPECT_EQ(manager().device_ram, static_cast<float>(c.device_mb));
  EXPECT_EQ(manager().low_ram, c.gated);
  // Gives consent and initialisation time to run where they are allowed, so that their absence in
  // the gated case means something.
  h.seconds(3);
  EXPECT_EQ(logged(ads_line("Google Mobile Ads gathering consent.")), !c.gated);
  EXPECT_EQ(initialized(), !c.gated);

  // Emptied so that the count below covers only the three calls that follow.
  Log::clear();
  facade().show_top_banner();
  manager().show_interstitial(0);
  manager().load_app_open();
  if (c.gated) {
    // Three calls, three notices. The app-open request writes its loading line as well, so that
    // line alone does not show that a load started.
    EXPECT_EQ(log_count("<color=yellow>#ADs# </color> LowRAM<color=yellow> #ADs#</color>"), 3);
    EXPECT_TRUE(logged(ads_line("Loading app open ad.")));
    EXPECT_EQ(network().loads_started(sdk::AdFormat::Banner), 0);
    EXPECT_EQ(network().loads_started(sdk::AdFormat::Interstitial), 0);
    EXPECT_EQ(services->consent().forms_shown(), 0);
  } else {
    EXPECT_FALSE(logged(ads_line("LowRAM")));
    EXPECT_EQ(network().loads_started(sdk::AdFormat::Banner), 1);
  }
}

// The threshold itself is on the allowed side: 1023 is gated and 1024 is not. The 512 case shows
// that with the switch off the amount of memory does not matter.
INSTANTIATE_TEST_SUITE_P(Memory, Gating,
                         ::testing::Values(GatingCase{"below", true, 1023, true}, GatingCase{"at", true, 1024, false},
                                           GatingCase{"gating_off", false, 512, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManagerCore, ConsentAlreadyObtainedInitialisesOnceBeforeGathering) {
  boot();
  h.frames(1);
  // Initialisation starts in the start step, before the consent step writes its first line.
  std::vector<std::string> order;
  // Picks out just the two lines of interest, so other log output between them cannot disturb the
  // check of their order.
  for (const auto& l : Log::history())
    if (l.text == ads_line("Google Mobile Ads Initializing.") ||
        l.text == ads_line("Google Mobile Ads gathering consent."))
      order.push_back(l.text);
  // An assertion, because the lines below index into the list.
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], ads_line("Google Mobile Ads Initializing."));
  // The value has three states: none before a start or after a failure, false while an attempt is
  // under way, true once it has completed.
  EXPECT_EQ(initialization(), std::optional<bool>(false));

  ASSERT_TRUE(run_until([&] { return logged(ads_line("Google Mobile Ads consent updated.")); }));
  ASSERT_TRUE(run_until([&] { return initialized(); }));
  // Leaves time for a second initialisation to show itself; counting at once would miss a late
  // duplicate.
  h.seconds(1);
  EXPECT_EQ(log_count(ads_line("Google Mobile Ads Initializing.")), 1)
      << "the consent step's second request is ignored";
  EXPECT_EQ(log_count(ads_line("Google Mobile Ads initialization complete.")), 1);
  EXPECT_EQ(services->consent().forms_shown(), 0);
  EXPECT_TRUE(Log::contains("Gathering consent."));
  EXPECT_TRUE(Log::contains("Consent information updated."));
  EXPECT_FALSE(network().request_configuration()) << "test mode sets no request configuration";
  EXPECT_TRUE(network().pause_on_background());
  EXPECT_TRUE(network().main_thread_events());
}

TEST_F(ManagerCore, ProductionModeWithConsentSetsTheRequestConfiguration) {
  component("AdsController")["TestMode"] = false;
  boot();
  ASSERT_TRUE(run_until([&] { return initialized(); }));
  // Stops the test here if nothing was set, since the next line dereferences the result.
  ASSERT_TRUE(network().request_configuration());
  const auto& rc = *network().request_configuration();
  // Both tags must be set to false explicitly; an unset optional would not compare equal.
  EXPECT_EQ(rc.tag_for_child_directed_treatment, std::optional<bool>(false));
  EXPECT_EQ(rc.tag_for_under_age_of_consent, std::optional<bool>(false));
  EXPECT_TRUE(rc.same_app_key_enabled);
}

TEST_F(ManagerCore, NewUserAnswersTheFormAndAdsStartOnlyAtTheNextRun) {
  config.consent.status = sdk::ConsentStatus::Unknown;
  boot();
  // Covers the update, the form's load and the headless answer, each one latency long: 0.9 s at
  // the default of 0.3.
  h.seconds(5);
  EXPECT_EQ(services->consent().forms_shown(), 1);
  EXPECT_EQ(services->consent().consent_status(), sdk::ConsentStatus::Obtained);
  EXPECT_FALSE(logged(ads_line("Google Mobile Ads consent updated."))) << "no completion after the form";
  EXPECT_FALSE(initialization().has_value());
  EXPECT_EQ(network().loads_started(sdk::AdFormat::Interstitial), 0);

  // Next run: a new world over the same data directory, whose stored status allows ads.
  h.world.clear_all();
  // The services go after the world's objects, which may still reach them while being destroyed.
  services.reset();
  // Read into memory now, because creating the next harness empties the directory.
  std::stringstream stored;
  stored << std::ifstream(h.dir() / "consent.json").rdbuf();
  Harness next;  // its directory is this test's, emptied: the stored status is written back
  std::ofstream(next.dir() / "consent.json") << stored.str();
  std::ofstream(next.dir() / "boot.json") << boot_doc.dump(2);
  // A configured status would be stored over the file when the services are built, and the run
  // would no longer depend on what the first one left behind.
  config.consent.status.reset();
  services = std::make_unique<sdk::Services>(next.world, config);
  next.load({next.dir() / "boot.json", ads_fixture("menu.json")});
  // At most 600 frames, ten seconds at 60 a second, so a start-up that never completes fails the
  // expectation below instead of hanging.
  for (int i = 0; i < 600 && AdManager::initialization(next.world) != true; ++i) next.frames(1);
  EXPECT_EQ(AdManager::initialization(next.world), std::optional<bool>(true));
  EXPECT_EQ(services->consent().forms_shown(), 0);
  EXPECT_TRUE(logged(ads_line("Google Mobile Ads consent updated.")));
  next.world.clear_all();
  services.reset();  // the services go before the world they serve
}

TEST_F(ManagerCore, ConsentErrorIsLoggedAndInitialisationGoesOn) {
  config.consent.status = sdk::ConsentStatus::Unknown;
  // A failed update returns before settling the status, so it stays Unknown and no form becomes
  // required.
  config.consent.update_error = true;
  boot();
  ASSERT_TRUE(run_until([&] { return initialized(); }));
  // The part after the prefix is the message ConsentLibrary::update() passes to its callback, so
  // the two texts must change together.
  EXPECT_TRUE(logged(ads_line(
      "Failed to gather consent with error: Error making request: the consent information could not be updated.")));
}

TEST_F(ManagerCore, InitialisationWithoutStatusLeavesNoValueAndStartsNothing) {
  config.ads.init = sdk::AdNetworkConfig::InitOutcome::NoStatus;
  boot();
  ASSERT_TRUE(run_until([&] { return logged(ads_line("Google Mobile Ads initialization failed.")); }));
  EXPECT_FALSE(initialization().has_value());
  // Longer than the unit loading takes in the timing test below, whose last load comes at 10 s, so
  // a load begun by mistake would have been counted.
  h.seconds(12);
  EXPECT_EQ(network().loads_started(sdk::AdFormat::Interstitial), 0);
  EXPECT_EQ(network().loads_started(sdk::AdFormat::AppOpen), 0);
  // The manager subscribes to app-state changes only after a successful start; the single
  // subscriber at the end of the test shows that the failed attempt left none behind.
  EXPECT_EQ(services->app_state().subscribers(), 0u);
  EXPECT_FALSE(logged(ads_line("Google Mobile Ads initialization complete.")));

  // A later request starts a new attempt.
  network().config().init = sdk::AdNetworkConfig::InitOutcome::Status;
  manager().initialize_network();
  ASSERT_TRUE(run_until([&] { return initialized(); }));
  EXPECT_EQ(services->app_state().subscribers(), 1u);
}

// Apart from the mode, the fields are the identifiers the manager should hold after start-up, in
// slot order.
struct TableCase {
  const char* name;
  bool test_mode;
  std::vector<std::string> banners, interstitials, rewarded, rewarded_interstitials;
  std::string app_open;
};

class Tables : public AdsScenario, public ::testing::WithParamInterface<TableCase> {};

TEST_P(Tables, IdentifiersFollowTestModeAndAreTrimmed) {
  const auto& c = GetParam();
  component("AdsController")["TestMode"] = c.test_mode;
  boot();
  // One frame fills the tables while no ad has loaded yet, which is why the flags checked below
  // are all still false.
  h.frames(1);
  const AdManager& m = manager();
  EXPECT_EQ(m.banner_ids, c.banners);
  EXPECT_EQ(m.interstitial_ids, c.interstitials);
  EXPECT_EQ(m.rewarded_ids, c.rewarded);
  EXPECT_EQ(m.rewarded_interstitial_ids, c.rewarded_interstitials);
  EXPECT_EQ(m.app_open_id, c.app_open);
  EXPECT_EQ(m.banner_views.size(), 3u);
  EXPECT_EQ(m.banner_loaded, std::vector<bool>(3, false));
  EXPECT_EQ(m.banner_wanted, std::vector<bool>(3, false));
  EXPECT_EQ(m.banner_hidden_for_app_open, std::vector<bool>(3, false));
  EXPECT_EQ(m.interstitial_ads.size(), 1u);
  // The slot exists from the start but stays empty until an ad is loaded into it.
  EXPECT_FALSE(m.interstitial_ads[0]);
}

// The network's published sample units.
const std::string kBannerTest = "ca-app-pub-3940256099942544/6300978111";

// In test mode the three banner slots share one identifier but remain three entries, so slot
// numbers mean the same in both modes.
INSTANTIATE_TEST_SUITE_P(
    Modes, Tables,
    ::testing::Values(TableCase{"test",
                                true,
                                {kBannerTest, kBannerTest, kBannerTest},
                                {"ca-app-pub-3940256099942544/1033173712"},
                                {"ca-app-pub-3940256099942544/5224354917"},
                                {"ca-app-pub-3940256099942544/5354046379"},
                                "ca-app-pub-3940256099942544/9257395921"},
                      TableCase{"production",
                                false,
                                {"ca-app-pub-1111111111111111/1000000001", "ca-app-pub-1111111111111111/1000000002",
                                 "ca-app-pub-1111111111111111/1000000003"},
                                {"ca-app-pub-1111111111111111/2000000001"},
                                {"ca-app-pub-1111111111111111/3000000001"},
                                {"ca-app-pub-1111111111111111/4000000001"},
                                "ca-app-pub-1111111111111111/5000000001"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManagerCore, UnitsLoadOneByOneWithTwoSecondPausesInScaledTime) {
  // Two units, so that the pause between units of one format can be seen as well as the pauses
  // between formats.
  component("AdmobManager")["_InterstitialAdUnit"] = json::array({json::object(), json::object()});
  boot();
  ASSERT_TRUE(run_until([&] { return initialized(); }));
  auto loads = [&](sdk::AdFormat f) { return network().loads_started(f); };
  // The frame that completed initialisation requested interstitial 0 and the app-open ad.
  EXPECT_EQ(loads(sdk::AdFormat::Interstitial), 1);
  EXPECT_EQ(loads(sdk::AdFormat::AppOpen), 1);

  // Frame counts are relative, so the steps fall at frames 120, 360 and 600 after initialisation.
  struct Step {
    int frames;  // after the previous step
    sdk::AdFormat format;
    int before, at;
  };
  // 60 frames a second: interstitial 1 at 2 s, rewarded at 6 s, rewarded interstitial at 10 s.
  const Step steps[] = {{120, sdk::AdFormat::Interstitial, 1, 2},
                        {240, sdk::AdFormat::Rewarded, 0, 1},
                        {240, sdk::AdFormat::RewardedInterstitial, 0, 1}};
  for (const auto& s : steps) {
    // Stops one frame short and then takes the last one, which pins each wait to its exact frame:
    // 119 frames without a load, then the load on the 120th.
    h.frames(s.frames - 1);
    EXPECT_EQ(loads(s.format), s.before) << "one frame before, " << sdk::name(s.format);
    h.frames(1);
    EXPECT_EQ(loads(s.format), s.at) << "at the wait, " << sdk::name(s.format);
  }
  h.seconds(4);
  EXPECT_EQ(loads(sdk::AdFormat::Interstitial), 2) << "loaded once each";
  EXPECT_EQ(loads(sdk::AdFormat::Rewarded), 1);
}

TEST_F(ManagerCore, TimeScaleZeroHoldsUnitLoadingAndTheStartupWindow) {
  boot();
  h.frames(1);
  h.world.time().scale = 0;
  // Initialisation still completes at scale zero, because the delivery queue runs on real time;
  // only waits in scaled time stand still.
  ASSERT_TRUE(run_until([&] { return initialized(); }));
  h.seconds(20);
  EXPECT_EQ(network().loads_started(sdk::AdFormat::Rewarded), 0);
  EXPECT_TRUE(manager().startup_window_open);
  h.world.time().scale = 1;
  // With one interstitial unit, rewarded loading comes after two pauses of 2 s, the unit's own and
  // the one between formats; the extra 0.1 s is slack.
  h.seconds(4.1);
  EXPECT_EQ(network().loads_started(sdk::AdFormat::Rewarded), 1);
  EXPECT_FALSE(manager().startup_window_open);
}

TEST_F(ManagerCore, NoUnitsOfAFormatOnlyPauses) {
  component("AdmobManager")["_InterstitialAdUnit"] = json::array();
  component("AdmobManager")["_RewardedInterstitalAdUnit"] = json::array();
  boot();
  ASSERT_TRUE(run_until([&] { return initialized(); }));
  EXPECT_EQ(manager().running_sequences(), 2) << "StartSecond and the unit loading";
  // An empty format has no unit pause, only the 2 s between formats, so rewarded loads at frame
  // 120 instead of 240.
  h.frames(119);
  EXPECT_EQ(network().loads_started(sdk::AdFormat::Rewarded), 0);
  h.frames(1);
  EXPECT_EQ(network().loads_started(sdk::AdFormat::Rewarded), 1);
  // Rewarded pause (2 s), the pause after it (2 s), then one frame and the sequence ends.
  h.frames(240);
  EXPECT_EQ(manager().running_sequences(), 1);
  h.frames(1);
  EXPECT_EQ(manager().running_sequences(), 0);
}

}  // namespace
