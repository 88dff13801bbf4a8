// Banner units through the ad manager and the facade: creation on first request, the wish
// flag across a late load, the guard's log lines and the app-open stand-aside.
#include "sdk/ads/ad_network.h"
#include "tests/ads/ads_fixture.h"

using namespace br;
using namespace br::testing;

namespace {

// Follows banner units from the first request through load, hide, destroy and the app-open
// stand-aside. Calls go to the facade, which filters some of them, or straight to the manager,
// which owns the views and the per-unit flags for wanted, loaded and hidden for an app-open ad.
// Unit 0 is the top banner, 1 the top-left one and 2 the rectangle. SetUp has already booted when
// a test body starts, so later changes go through the live network config or the manager's fields,
// and NoUnits skips that SetUp to patch the scene itself.
class Banners : public AdsScenario {
 protected:
  void SetUp() override {
    // One second is 60 harness frames, which the frame counts in the tests rely on.
    config.ads.load_latency = 1.0;
    component("AdmobManager")["SecondslimitToShowAppOpen"] = 0;  // no start-up app-open ad
    boot();
    h.frames(1);
  }
  // Null until the unit is first requested and again after a destroy, so fetch it anew after such
  // calls. The index is not checked here and must be 0 to 2.
  sdk::BannerView* view(int i) { return manager().banner_views[static_cast<std::size_t>(i)].get(); }
};

TEST_F(Banners, ShownBeforeInitialisationLoadsAtOnceAndStaysVisible) {
  // Shows that the request below comes before the network is ready, yet its load starts at once.
  ASSERT_FALSE(initialized());
  facade().show_rectangle_banner();
  ASSERT_TRUE(view(2));
  EXPECT_EQ(view(2)->state(), sdk::BannerView::State::Loading);
  EXPECT_EQ(view(2)->size(), sdk::AdSize::MediumRectangle());
  EXPECT_EQ(view(2)->position(), sdk::AdPosition::BottomLeft);
  EXPECT_TRUE(manager().banner_wanted[2]);
  h.frames(59);
  EXPECT_FALSE(manager().banner_loaded[2]) << "one frame before the load latency";
  h.frames(1);
  EXPECT_TRUE(manager().banner_loaded[2]);
  EXPECT_TRUE(view(2)->showing());
  // The impression and paid events are expected one frame after the banner has become visible.
  h.frames(1);
  EXPECT_TRUE(logged(ads_line("_bannerViews 2 Banner view recorded an impression.")));
  EXPECT_TRUE(logged(ads_line("_bannerViews 2 Banner view paid 1500 USD.")));
}

TEST_F(Banners, HiddenBeforeTheLoadCompletesIsHiddenByTheLoadedHandler) {
  facade().show_rectangle_banner();
  facade().hide_rectangle_banner();
  EXPECT_FALSE(manager().banner_wanted[2]);
  // Drops the lines of the explicit hide, so a later _Banner Hide can come only from the loaded
  // handler.
  Log::clear();
  h.seconds(1);
  EXPECT_TRUE(manager().banner_loaded[2]);
  EXPECT_FALSE(view(2)->visible());
  EXPECT_TRUE(logged(ads_line("_Banner Hide"))) << "the loaded handler hides the unwanted banner";
  // A visible banner records its impression within one frame, so two frames are enough to show
  // that a hidden one records none.
  h.frames(2);
  EXPECT_FALSE(logged(ads_line("_bannerViews 2 Banner view recorded an impression.")));

  // Shown again later: the facade takes the loaded path and a show record goes out.
  facade().show_rectangle_banner();
  EXPECT_TRUE(view(2)->showing());
  EXPECT_TRUE(manager().banner_wanted[2]);
}

TEST_F(Banners, AlreadyVisibleBannerOnlyLogsAndStaysVisible) {
  facade().show_top_banner();
  h.seconds(1);
  ASSERT_TRUE(view(0)->showing());
  EXPECT_TRUE(view(0)->size().adaptive);
  EXPECT_EQ(view(0)->size().width, network().config().screen_width);
  // Cleared so that the line below must come from the second request.
  Log::clear();
  facade().show_top_banner();
  EXPECT_TRUE(logged(ads_line("returning Because _bannerViews[index] " + view(0)->to_string())));
  EXPECT_TRUE(view(0)->showing());
  // The second request stops at the visible view and starts no load, so the count stays at 1.
  EXPECT_EQ(network().loads_started(sdk::AdFormat::Banner), 1);
}

TEST_F(Banners, ShowTwiceThroughTheManagerShowsAgain) {
  manager().show_banner(1);
  h.seconds(1);
  manager().show_banner(1);
  manager().show_banner(1);
  EXPECT_TRUE(manager().banner_wanted[1]);
  EXPECT_TRUE(view(1)->showing());
  // The manager, unlike the facade, does not stop at a visible banner: its three calls leave three
  // show lines.
  EXPECT_EQ(log_count(ads_line("_Banner Show")), 3);
}

TEST_F(Banners, HideWithoutBannerObjectOnlyClearsTheWish) {
  // A wish without a view, set by hand; hiding must clear it without creating the view or starting
  // a load.
  manager().banner_wanted[1] = true;
  facade().hide_top_left_banner();
  EXPECT_FALSE(manager().banner_wanted[1]);
  EXPECT_FALSE(view(1));
  EXPECT_EQ(network().loads_started(sdk::AdFormat::Banner), 0);
}

TEST_F(Banners, DestroyResetsTheUnitAndAFailedUnitRetriesOnlyAfterDestroy) {
  // Changed on the live network because SetUp has already built the services from config.
  network().config().load_error = true;
  facade().show_top_left_banner();
  h.seconds(1);
  EXPECT_EQ(view(1)->state(), sdk::BannerView::State::Failed);
  EXPECT_TRUE(logged(ads_line("_bannerViews 1 Banner ad failed to load with error: Network error.")));
  facade().show_top_left_banner();
  EXPECT_EQ(network().loads_started(sdk::AdFormat::Banner), 1) << "a failed unit keeps its object";

  // Set by hand to show that destroy_banner resets the loaded and wanted flags but leaves this one
  // alone.
  manager().banner_hidden_for_app_open[1] = true;
  facade().destroy_banner(1);
  EXPECT_FALSE(view(1));
  EXPECT_FALSE(manager().banner_loaded[1]);
  EXPECT_FALSE(manager().banner_wanted[1]);
  EXPECT_TRUE(manager().banner_hidden_for_app_open[1]) << "left as it was";
  network().config().load_error = false;
  // With the slot empty again, the same call creates a new view and starts a new load.
  facade().show_top_left_banner();
  h.seconds(1);
  EXPECT_TRUE(view(1)->showing());
}

// One manager call with a bad index and the log text it must produce, without the wrapper that
// ads_line adds.
struct GuardCase {
  const char* name;
  std::function<void(AdManager&)> call;
  const char* line;
};

class BannerGuard : public Banners, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(BannerGuard, OutOfRangeIndicesLogAndChangeNothing) {
  Log::clear();
  GetParam().call(manager());
  EXPECT_TRUE(logged(ads_line(GetParam().line))) << GetParam().line;
  EXPECT_EQ(network().loads_started(sdk::AdFormat::Banner), 0);
}

// Index 3 is the first past the three banner units and 1 the first past the single interstitial;
// -1 covers the lower end. The wording differs between methods, so each row spells out its own
// text.
INSTANTIATE_TEST_SUITE_P(
    Indices, BannerGuard,
    ::testing::Values(
        GuardCase{"show", [](AdManager& m) { m.show_banner(3); }, "_bannerViews 3 is Out of bound"},
        GuardCase{"load_and_show", [](AdManager& m) { m.load_and_show_banner(3); },
                  "Index for _bannerViews 3 is Out of Bound"},
        GuardCase{"hide_negative", [](AdManager& m) { m.hide_banner(-1); }, "_bannerViews -1 is Out of bound"},
        GuardCase{"destroy", [](AdManager& m) { m.destroy_banner(3); }, "_bannerViews 3 is Out of bound"},
        GuardCase{"interstitial_load", [](AdManager& m) { m.load_interstitial(1); },
                  "_interstitialAd 1 is Out of bound"},
        GuardCase{"interstitial_show", [](AdManager& m) { m.show_interstitial(1); },
                  "Interstitial Ad 1 is Out of bound"},
        GuardCase{"rewarded_load", [](AdManager& m) { m.load_rewarded(2); }, "Rewarded Ad 2 is Out of bound"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Banners, FacadeIgnoresIndicesOutsideTheBannerArrays) {
  Log::clear();
  facade().show_banner(3);
  facade().hide_banner(7);
  facade().destroy_banner(-1);
  // The facade drops bad indices before they reach the manager, which would log an out-of-bound
  // line for each.
  EXPECT_TRUE(Log::history().empty());
}

TEST_F(Banners, AppOpenAdHidesWantedBannersAndItsCloseShowsThemAgain) {
  facade().show_top_banner();
  facade().show_rectangle_banner();
  h.seconds(1);
  // Both halves of the stand-aside are called directly, so no app-open ad is needed.
  manager().hide_banners_for_app_open();
  EXPECT_EQ(manager().banner_hidden_for_app_open, (std::vector<bool>{true, false, true}));
  // Hiding moves each wish from banner_wanted to banner_hidden_for_app_open, and the show call
  // below moves it back and clears the record.
  EXPECT_EQ(manager().banner_wanted, (std::vector<bool>{false, false, false}));
  EXPECT_FALSE(view(0)->visible());
  manager().show_banners_after_app_open();
  EXPECT_EQ(manager().banner_hidden_for_app_open, (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(view(0)->showing());
  EXPECT_TRUE(view(2)->showing());
  EXPECT_FALSE(view(1)) << "unit 1 untouched";
}

// Derives from AdsScenario and not from Banners, because the unit lists must be emptied before
// boot().
class NoUnits : public AdsScenario {};

TEST_F(NoUnits, MissingUnitsLogTheirNullLines) {
  for (const char* units : {"_BannerAdUnit", "_InterstitialAdUnit", "_RewardedAdUnit", "_RewardedInterstitalAdUnit"})
    component("AdmobManager")[units] = json::array();
  boot();
  h.frames(1);
  Log::clear();
  int failures = 0;
  manager().show_banner(0);
  manager().show_interstitial(0);
  manager().load_rewarded(0);
  manager().load_rewarded_interstitial(0);
  // The first action is for the reward, the second for the failure; a null action is allowed.
  manager().show_rewarded(0, {nullptr, [&] { ++failures; }});
  for (const char* line : {"_BannerAdUnit 0 is Null", "_InterstitialAdUnit is Null", "_RewardedAdUnit is Null",
                           "_RewardedInterstitalAdUnit is Null"})
    EXPECT_TRUE(logged(ads_line(line))) << line;
  EXPECT_EQ(failures, 0) << "missing configuration calls no action";
  Log::clear();
  facade().show_top_banner();
  facade().show_interstitial_after_countdown();
  facade().show_rewarded({[&] { ++failures; }, [&] { ++failures; }});
  EXPECT_TRUE(Log::history().empty()) << "the facade returns silently";
  EXPECT_EQ(failures, 0);
  // No countdown was started either, so nothing is left running that could stop the time scale.
  EXPECT_EQ(facade().running_sequences(), 0);
}

}  // namespace
