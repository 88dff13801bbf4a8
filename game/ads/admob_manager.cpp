// Ad manager core: registration, start-up order, unit tables, memory gating, consent and the
// once-per-process initialisation. Banners, full-screen and app-open ads have their own files.
#include "game/ads/admob_manager.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/platform/platform.h"
#include "game/ads/ad_fields.h"
#include "game/ads/ad_support.h"
#include "game/ads/consent_controller.h"

namespace br {

template <>
struct FieldTraits<AdmobManager::BannerAdSize> : EnumTraits<AdmobManager::BannerAdSize, 5> {};

template <>
struct RecordLayout<AdmobManager::_bannerAd> {
  using R = AdmobManager::_bannerAd;
  static constexpr auto members = std::make_tuple(member("ANDROID", &R::ANDROID), member("IOS", &R::IOS),
                                                  member("_AdPosition", &R::_AdPosition), member("adSize", &R::adSize));
};
template <>
struct FieldTraits<AdmobManager::_bannerAd> : RecordTraits<AdmobManager::_bannerAd> {};

template <>
struct RecordLayout<AdmobManager::AdUnitIds> {
  using R = AdmobManager::AdUnitIds;
  static constexpr auto members = std::make_tuple(member("ANDROID", &R::ANDROID), member("IOS", &R::IOS));
};
template <>
struct FieldTraits<AdmobManager::AdUnitIds> : RecordTraits<AdmobManager::AdUnitIds> {};

namespace {

const Registration<AdmobManager> reg("AdmobManager", [](TypeBuilder<AdmobManager>& t) {
  using M = AdmobManager;
  t.field("_TestMode", &M::_TestMode)
      .field("StopShowingAdsOnLowEndDevices", &M::StopShowingAdsOnLowEndDevices)
      .field("minRamSize_GB", &M::minRamSize_GB)
      .field("deviceRam", &M::deviceRam)
      .field("lowRam", &M::lowRam)
      .static_field("_isInitialized", &M::_isInitialized)
      .field("_consentController", &M::_consentController)
      .field("_bannerViews", &M::_bannerViews)
      .field("_bannerLoaded", &M::_bannerLoaded)
      .field("_bannerShowing", &M::_bannerShowing)
      .field("_bannerShowingForAppOpen", &M::_bannerShowingForAppOpen)
      .field("_BannerAdId", &M::_BannerAdId)
      .field("_BannerAdUnit", &M::_BannerAdUnit)
      .field("_interstitialAd", &M::_interstitialAd)
      .field("InterstitialAdId", &M::InterstitialAdId)
      .field("_InterstitialAdUnit", &M::_InterstitialAdUnit)
      .field("_rewardedAd", &M::_rewardedAd)
      .field("RewardedAdId", &M::RewardedAdId)
      .field("_RewardedAdUnit", &M::_RewardedAdUnit)
      .field("_rewardedIntertitialAd", &M::_rewardedIntertitialAd)
      .field("RewardedInterstitialAdId", &M::RewardedInterstitialAdId)
      .field("_RewardedInterstitalAdUnit", &M::_RewardedInterstitalAdUnit)
      .field("TIMEOUT", &M::TIMEOUT)
      .field("_expireTime", &M::_expireTime)
      .field("_appOpenAd", &M::_appOpenAd)
      .field("canShowAppOpen", &M::canShowAppOpen)
      .field("showFirstOpen", &M::showFirstOpen)
      .field("_AppOpenAdId", &M::_AppOpenAdId)
      .field("SecondslimitToShowAppOpen", &M::SecondslimitToShowAppOpen)
      .field("CanShowAppopenAtStartup", &M::CanShowAppopenAtStartup)
      .field("_AppOpenAdUnit", &M::_AppOpenAdUnit)
      .op("Start_Banner", &M::Start_Banner)
      .op("Start_Interstitial", &M::Start_Interstitial)
      .op("Start_Rewarded", &M::Start_Rewarded)
      .op("Start_RewardedInterstitial", &M::Start_RewardedInterstitial)
      .op("Start_AppOpen", &M::Start_AppOpen)
      .op("Start_UserConsent", &M::Start_UserConsent)
      .op("InitializeGoogleMobileAdsConsent", &M::InitializeGoogleMobileAdsConsent)
      .op("InitializeGoogleMobileAds", &M::InitializeGoogleMobileAds)
      .op("LoadAndShow_BannerAd", &M::LoadAndShow_BannerAd)
      .op("Show_BannerAd", &M::Show_BannerAd)
      .op("Hide_BannerAd", &M::Hide_BannerAd)
      .op("Destroy_BannerAd", &M::Destroy_BannerAd)
      .op("HideBannersForOpenApp", &M::HideBannersForOpenApp)
      .op("ShowBannersForOpenApp", &M::ShowBannersForOpenApp)
      .op("RequestAndLoadInterstitialAd", &M::RequestAndLoadInterstitialAd)
      .op("ShowInterstitialAd", &M::ShowInterstitialAd)
      .op("DestroyInterstitialAd", &M::DestroyInterstitialAd)
      .op("RequestAndLoadRewardedAd", &M::RequestAndLoadRewardedAd)
      .op("DestroyRewardedlAd", &M::DestroyRewardedlAd)
      .op("RequestAndLoadRewarded_InterstitalAd", &M::RequestAndLoadRewarded_InterstitalAd)
      .op("DestroyRewarded_InterstitalAd", &M::DestroyRewarded_InterstitalAd)
      .op("LoadAppOpenAd", &M::LoadAppOpenAd)
      .op("ShowAdIfAvailable", &M::ShowAdIfAvailable)
      .op("DestroyAppOpenAd", &M::DestroyAppOpenAd);
});

std::string trimmed(const std::string& s) {
  const char* ws = " \t\n\r\f\v";
  auto first = s.find_first_not_of(ws);
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(ws) - first + 1);
}

// One format's tables: identifiers (test or authored) and empty ad slots of the same length.
template <class Unit, class Ad>
void build_tables(const std::vector<Unit>& units, bool test_mode, const char* test_id, std::vector<std::string>& ids,
                  std::vector<std::shared_ptr<Ad>>& slots) {
  ids.assign(units.size(), "");
  for (std::size_t i = 0; i < units.size(); ++i) ids[i] = test_mode ? test_id : trimmed(units[i].ANDROID);
  slots.assign(ids.size(), nullptr);
}

}  // namespace

sdk::AdSize AdmobManager::_bannerAd::AdSize() {
  switch (adSize) {
    case BannerAdSize::Banner:
      _adsize = sdk::AdSize::Banner();
      break;
    case BannerAdSize::MediumRectangle:
      _adsize = sdk::AdSize::MediumRectangle();
      break;
    case BannerAdSize::IABBanner:
      _adsize = sdk::AdSize::IABBanner();
      break;
    case BannerAdSize::Leaderboard:
      _adsize = sdk::AdSize::Leaderboard();
      break;
    case BannerAdSize::adaptiveSize:
      _adsize = sdk::AdSize::CurrentOrientationAnchoredAdaptive(sdk::AdSize::FullWidth);
      break;
  }
  return _adsize;
}

sdk::AdNetwork& AdmobManager::network() const { return ads::service<sdk::AdNetwork>(*this, "ad network"); }

GoogleMobileAdsConsentController& AdmobManager::consent() const { return _consentController.checked(); }

void AdmobManager::PrintStatus(const std::string& text, bool errorLog) {
  if (errorLog)
    Log::info("<color=yellow>#ADs# </color> " + text + "<color=yellow> #ADs#</color>");
  else
    Log::info(text);
}

// ---- start-up ------------------------------------------------------------------------------

void AdmobManager::start() {
  auto& net = network();
  net.set_ios_app_pause_on_background(true);
  net.set_raise_ad_events_on_main_thread(true);

  Start_Banner();
  Start_Interstitial();
  Start_Rewarded();
  Start_RewardedInterstitial();
  Start_AppOpen();

  start_sequence("StartSecond", StartSecond());

  minRamSize_GB *= 1024;
  deviceRam = static_cast<float>(Platform::of(*world()).device_memory_mb());
  if (StopShowingAdsOnLowEndDevices && deviceRam < static_cast<float>(minRamSize_GB)) {
    lowRam = true;
    return;
  }
  Start_UserConsent();
}

void AdmobManager::Start_Banner() {
  build_tables(_BannerAdUnit, _TestMode, kTestBannerId, _BannerAdId, _bannerViews);
  _bannerLoaded.assign(_BannerAdId.size(), false);
  _bannerShowing.assign(_BannerAdId.size(), false);
  _bannerShowingForAppOpen.assign(_BannerAdId.size(), false);
}

void AdmobManager::Start_Interstitial() {
  build_tables(_InterstitialAdUnit, _TestMode, kTestInterstitialId, InterstitialAdId, _interstitialAd);
}

void AdmobManager::Start_Rewarded() {
  build_tables(_RewardedAdUnit, _TestMode, kTestRewardedId, RewardedAdId, _rewardedAd);
}

void AdmobManager::Start_RewardedInterstitial() {
  build_tables(_RewardedInterstitalAdUnit, _TestMode, kTestRewardedInterstitialId, RewardedInterstitialAdId,
               _rewardedIntertitialAd);
}

void AdmobManager::Start_AppOpen() { _AppOpenAdId = _TestMode ? kTestAppOpenId : trimmed(_AppOpenAdUnit.ANDROID); }

Sequence AdmobManager::StartSecond() {
  co_await wait(static_cast<double>(SecondslimitToShowAppOpen));
  CanShowAppopenAtStartup = false;
}

// ---- consent and initialisation ------------------------------------------------------------

void AdmobManager::Start_UserConsent() {
  if (consent().CanRequestAds()) InitializeGoogleMobileAds();
  InitializeGoogleMobileAdsConsent();
}

void AdmobManager::InitializeGoogleMobileAdsConsent() {
  log("Google Mobile Ads gathering consent.");
  consent().GatherConsent(
      ads::bound(this, "InitializeGoogleMobileAdsConsent", [this](std::optional<std::string> error) {
        if (error)
          log("Failed to gather consent with error: " + *error);
        else
          log("Google Mobile Ads consent updated.");
        InitializeGoogleMobileAds();
      }));
}

void AdmobManager::InitializeGoogleMobileAds() {
  if (_isInitialized.has_value()) return;
  _isInitialized = false;
  auto& net = network();
  if (!_TestMode && consent().CanRequestAds()) {
    sdk::RequestConfiguration config;
    config.tag_for_child_directed_treatment = false;
    config.tag_for_under_age_of_consent = false;
    config.same_app_key_enabled = true;
    net.set_request_configuration(config);
  }
  log("Google Mobile Ads Initializing.");
  net.initialize(ads::bound(this, "InitializeGoogleMobileAds", [this](std::optional<sdk::InitializationStatus> status) {
    if (!status) {
      log("Google Mobile Ads initialization failed.");
      _isInitialized.reset();
      return;
    }
    log("Google Mobile Ads initialization complete.");
    _isInitialized = true;
    on_initialized();
  }));
}

void AdmobManager::on_initialized() {
  start_sequence("InitiliazeAdUnits", InitiliazeAdUnits());
  auto& notifier = network().app_state_notifier();
  if (app_state_token_) notifier.unsubscribe(app_state_token_);
  app_state_token_ =
      notifier.subscribe(ads::bound(this, "OnAppStateChanged", [this](sdk::AppState s) { OnAppStateChanged(s); }));
  LoadAppOpenAd();
}

void AdmobManager::on_destroy() {
  World* w = world();
  if (auto* net = w ? w->service<sdk::AdNetwork>() : nullptr; net && app_state_token_)
    net->app_state_notifier().unsubscribe(app_state_token_);
  app_state_token_ = 0;
}

}  // namespace br
