// Banner units through the ad manager and the facade: creation on first request, the wish
// flag across a late load, the guard's log lines and the app-open stand-aside.
#include "sdk/ads/ad_network.h"
#include "tests/ads/ads_fixture.h"

using namespace br;
using namespace br::testing;

namespace {

class Banners : public AdsScenario {
 protected:
  void SetUp() override {
    config.ads.load_latency = 1.0;
    component("AdmobManager")["SecondslimitToShowAppOpen"] = 0;  // no start-up app-open ad
    boot();
    h.frames(1);
  }
  sdk::BannerView* view(int i) { return manager()._bannerViews[static_cast<std::size_t>(i)].get(); }
};

TEST_F(Banners, ShownBeforeInitialisationLoadsAtOnceAndStaysVisible) {
  ASSERT_FALSE(initialized());
  facade().ShowBanner_MrectBottomLeft();
  ASSERT_TRUE(view(2));
  EXPECT_EQ(view(2)->state(), sdk::BannerView::State::Loading);
  EXPECT_EQ(view(2)->size(), sdk::AdSize::MediumRectangle());
  EXPECT_EQ(view(2)->position(), sdk::AdPosition::BottomLeft);
  EXPECT_TRUE(manager()._bannerShowing[2]);
  h.frames(59);
  EXPECT_FALSE(manager()._bannerLoaded[2]) << "one frame before the load latency";
  h.frames(1);
  EXPECT_TRUE(manager()._bannerLoaded[2]);
  EXPECT_TRUE(view(2)->showing());
  h.frames(1);
  EXPECT_TRUE(logged(ads_line("_bannerViews 2 Banner view recorded an impression.")));
  EXPECT_TRUE(logged(ads_line("_bannerViews 2 Banner view paid 1500 USD.")));
}

TEST_F(Banners, HiddenBeforeTheLoadCompletesIsHiddenByTheLoadedHandler) {
  facade().ShowBanner_MrectBottomLeft();
  facade().HideBanner_MrectBottomLeft();
  EXPECT_FALSE(manager()._bannerShowing[2]);
  Log::clear();
  h.seconds(1);
  EXPECT_TRUE(manager()._bannerLoaded[2]);
  EXPECT_FALSE(view(2)->visible());
  EXPECT_TRUE(logged(ads_line("_Banner Hide"))) << "the loaded handler hides the unwanted banner";
  h.frames(2);
  EXPECT_FALSE(logged(ads_line("_bannerViews 2 Banner view recorded an impression.")));

  // Shown again later: the facade takes the loaded path and a show record goes out.
  facade().ShowBanner_MrectBottomLeft();
  EXPECT_TRUE(view(2)->showing());
  EXPECT_TRUE(manager()._bannerShowing[2]);
}

TEST_F(Banners, AlreadyVisibleBannerOnlyLogsAndStaysVisible) {
  facade().ShowBanner_TopAddaptive();
  h.seconds(1);
  ASSERT_TRUE(view(0)->showing());
  EXPECT_TRUE(view(0)->size().adaptive);
  EXPECT_EQ(view(0)->size().width, network().config().screen_width);
  Log::clear();
  facade().ShowBanner_TopAddaptive();
  EXPECT_TRUE(logged(ads_line("returning Because _bannerViews[index] " + view(0)->to_string())));
  EXPECT_TRUE(view(0)->showing());
  EXPECT_EQ(network().loads_started(sdk::AdFormat::Banner), 1);
}

TEST_F(Banners, ShowTwiceThroughTheManagerShowsAgain) {
  manager().Show_BannerAd(1);
  h.seconds(1);
  manager().Show_BannerAd(1);
  manager().Show_BannerAd(1);
  EXPECT_TRUE(manager()._bannerShowing[1]);
  EXPECT_TRUE(view(1)->showing());
  EXPECT_EQ(log_count(ads_line("_Banner Show")), 3);
}

TEST_F(Banners, HideWithoutBannerObjectOnlyClearsTheWish) {
  manager()._bannerShowing[1] = true;
  facade().HideBanner_TopLeft();
  EXPECT_FALSE(manager()._bannerShowing[1]);
  EXPECT_FALSE(view(1));
  EXPECT_EQ(network().loads_started(sdk::AdFormat::Banner), 0);
}

TEST_F(Banners, DestroyResetsTheUnitAndAFailedUnitRetriesOnlyAfterDestroy) {
  network().config().load_error = true;
  facade().ShowBanner_TopLeft();
  h.seconds(1);
  EXPECT_EQ(view(1)->state(), sdk::BannerView::State::Failed);
  EXPECT_TRUE(logged(ads_line("_bannerViews 1 Banner ad failed to load with error: Network error.")));
  facade().ShowBanner_TopLeft();
  EXPECT_EQ(network().loads_started(sdk::AdFormat::Banner), 1) << "a failed unit keeps its object";

  manager()._bannerShowingForAppOpen[1] = true;
  facade().DestroyBanner_Admob(1);
  EXPECT_FALSE(view(1));
  EXPECT_FALSE(manager()._bannerLoaded[1]);
  EXPECT_FALSE(manager()._bannerShowing[1]);
  EXPECT_TRUE(manager()._bannerShowingForAppOpen[1]) << "left as it was";
  network().config().load_error = false;
  facade().ShowBanner_TopLeft();
  h.seconds(1);
  EXPECT_TRUE(view(1)->showing());
}

struct GuardCase {
  const char* name;
  std::function<void(AdmobManager&)> call;
  const char* line;
};

class BannerGuard : public Banners, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(BannerGuard, OutOfRangeIndicesLogAndChangeNothing) {
  Log::clear();
  GetParam().call(manager());
  EXPECT_TRUE(logged(ads_line(GetParam().line))) << GetParam().line;
  EXPECT_EQ(network().loads_started(sdk::AdFormat::Banner), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Indices, BannerGuard,
    ::testing::Values(
        GuardCase{"show", [](AdmobManager& m) { m.Show_BannerAd(3); }, "_bannerViews 3 is Out of bound"},
        GuardCase{"load_and_show", [](AdmobManager& m) { m.LoadAndShow_BannerAd(3); },
                  "Index for _bannerViews 3 is Out of Bound"},
        GuardCase{"hide_negative", [](AdmobManager& m) { m.Hide_BannerAd(-1); }, "_bannerViews -1 is Out of bound"},
        GuardCase{"destroy", [](AdmobManager& m) { m.Destroy_BannerAd(3); }, "_bannerViews 3 is Out of bound"},
        GuardCase{"interstitial_load", [](AdmobManager& m) { m.RequestAndLoadInterstitialAd(1); },
                  "_interstitialAd 1 is Out of bound"},
        GuardCase{"interstitial_show", [](AdmobManager& m) { m.ShowInterstitialAd(1); },
                  "Interstitial Ad 1 is Out of bound"},
        GuardCase{"rewarded_load", [](AdmobManager& m) { m.RequestAndLoadRewardedAd(2); },
                  "Rewarded Ad 2 is Out of bound"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Banners, FacadeIgnoresIndicesOutsideTheBannerArrays) {
  Log::clear();
  facade().ShowBanner_Admob(3);
  facade().HideBanner_Admob(7);
  facade().DestroyBanner_Admob(-1);
  EXPECT_TRUE(Log::history().empty());
}

TEST_F(Banners, AppOpenAdHidesWantedBannersAndItsCloseShowsThemAgain) {
  facade().ShowBanner_TopAddaptive();
  facade().ShowBanner_MrectBottomLeft();
  h.seconds(1);
  manager().HideBannersForOpenApp();
  EXPECT_EQ(manager()._bannerShowingForAppOpen, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(manager()._bannerShowing, (std::vector<bool>{false, false, false}));
  EXPECT_FALSE(view(0)->visible());
  manager().ShowBannersForOpenApp();
  EXPECT_EQ(manager()._bannerShowingForAppOpen, (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(view(0)->showing());
  EXPECT_TRUE(view(2)->showing());
  EXPECT_FALSE(view(1)) << "unit 1 untouched";
}

class NoUnits : public AdsScenario {};

TEST_F(NoUnits, MissingUnitsLogTheirNullLines) {
  for (const char* units : {"_BannerAdUnit", "_InterstitialAdUnit", "_RewardedAdUnit", "_RewardedInterstitalAdUnit"})
    component("AdmobManager")[units] = json::array();
  boot();
  h.frames(1);
  Log::clear();
  int failures = 0;
  manager().Show_BannerAd(0);
  manager().ShowInterstitialAd(0);
  manager().RequestAndLoadRewardedAd(0);
  manager().RequestAndLoadRewarded_InterstitalAd(0);
  manager().ShowRewardedAd(0, nullptr, [&] { ++failures; });
  for (const char* line : {"_BannerAdUnit 0 is Null", "_InterstitialAdUnit is Null", "_RewardedAdUnit is Null",
                           "_RewardedInterstitalAdUnit is Null"})
    EXPECT_TRUE(logged(ads_line(line))) << line;
  EXPECT_EQ(failures, 0) << "missing configuration calls no action";
  Log::clear();
  facade().ShowBanner_TopAddaptive();
  facade().ShowInterstitialAd_Loading_Admob();
  facade().ShowRewardedAd_Admob([&] { ++failures; }, [&] { ++failures; });
  EXPECT_TRUE(Log::history().empty()) << "the facade returns silently";
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(facade().running_sequences(), 0);
}

}  // namespace
