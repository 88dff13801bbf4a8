// The ad manager: owns every object of the ad network. Builds the per-format unit tables,
// gates low-memory devices, runs consent and initialisation, loads the full-screen units one
// by one, creates banners on request and shows app-open ads at start-up and on returns to the
// foreground. Every log line goes through PrintStatus. Game code reaches it only through
// AdsController. Depends on sdk/ads (network), the consent controller and the analytics handler.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/script.h"
#include "sdk/ads/ad_network.h"
#include "sdk/host/local_clock.h"

namespace br {

class GoogleMobileAdsConsentController;

class AdmobManager : public Script {
 public:
  using Action = std::function<void()>;

  enum class BannerAdSize { Banner = 0, MediumRectangle = 1, IABBanner = 2, Leaderboard = 3, adaptiveSize = 4 };

  struct _bannerAd {
    std::string ANDROID;
    std::string IOS;
    sdk::AdPosition _AdPosition = sdk::AdPosition::Top;
    BannerAdSize adSize = BannerAdSize::Banner;
    // The network size for `adSize`, recomputed and cached on each read.
    sdk::AdSize AdSize();

   private:
    sdk::AdSize _adsize;
  };
  struct AdUnitIds {
    std::string ANDROID;
    std::string IOS;
  };
  using _InterstitialAd = AdUnitIds;
  using _RewardedAd = AdUnitIds;
  using _RewardedInterstitalAd = AdUnitIds;
  using _appOpen = AdUnitIds;

  static constexpr const char* kTestBannerId = "ca-app-pub-3940256099942544/6300978111";
  static constexpr const char* kTestInterstitialId = "ca-app-pub-3940256099942544/1033173712";
  static constexpr const char* kTestRewardedId = "ca-app-pub-3940256099942544/5224354917";
  static constexpr const char* kTestRewardedInterstitialId = "ca-app-pub-3940256099942544/5354046379";
  static constexpr const char* kTestAppOpenId = "ca-app-pub-3940256099942544/9257395921";

  // ---- configuration and gating
  bool _TestMode = true;
  bool StopShowingAdsOnLowEndDevices = false;
  int minRamSize_GB = 1;
  float deviceRam = 0;
  bool lowRam = false;
  // No value: not initialised (or the last attempt failed); false: in progress; true: done.
  static inline std::optional<bool> _isInitialized;
  Ref<GoogleMobileAdsConsentController> _consentController;

  // ---- banners
  std::vector<std::shared_ptr<sdk::BannerView>> _bannerViews;
  std::vector<bool> _bannerLoaded;
  std::vector<bool> _bannerShowing;
  std::vector<bool> _bannerShowingForAppOpen;
  std::vector<std::string> _BannerAdId;
  std::vector<_bannerAd> _BannerAdUnit;

  // ---- full-screen units
  std::vector<std::shared_ptr<sdk::InterstitialAd>> _interstitialAd;
  std::vector<std::string> InterstitialAdId;
  std::vector<_InterstitialAd> _InterstitialAdUnit;
  std::vector<std::shared_ptr<sdk::RewardedAd>> _rewardedAd;
  std::vector<std::string> RewardedAdId;
  std::vector<_RewardedAd> _RewardedAdUnit;
  std::vector<std::shared_ptr<sdk::RewardedInterstitialAd>> _rewardedIntertitialAd;
  std::vector<std::string> RewardedInterstitialAdId;
  std::vector<_RewardedInterstitalAd> _RewardedInterstitalAdUnit;

  // ---- app-open
  double TIMEOUT = 4 * 60 * 60;  // seconds a loaded app-open ad may be shown
  sdk::LocalTime _expireTime;
  std::shared_ptr<sdk::AppOpenAd> _appOpenAd;
  bool canShowAppOpen = true;
  bool showFirstOpen = false;
  std::string _AppOpenAdId;
  int SecondslimitToShowAppOpen = 3;
  bool CanShowAppopenAtStartup = true;
  _appOpen _AppOpenAdUnit;

  // ---- hooks
  void start() override;
  void on_destroy() override;

  // ---- core
  void Start_Banner();
  void Start_Interstitial();
  void Start_Rewarded();
  void Start_RewardedInterstitial();
  void Start_AppOpen();
  Sequence StartSecond();
  void Start_UserConsent();
  void InitializeGoogleMobileAdsConsent();
  void InitializeGoogleMobileAds();
  void PrintStatus(const std::string& text, bool errorLog);

  // ---- banners
  void LoadAndShow_BannerAd(int index);
  void Show_BannerAd(int index);
  void Hide_BannerAd(int index);
  void Destroy_BannerAd(int index);
  void HideBannersForOpenApp();
  void ShowBannersForOpenApp();

  // ---- full-screen ads
  Sequence InitiliazeAdUnits();
  void RequestAndLoadInterstitialAd(int index);
  void ShowInterstitialAd(int index);
  void DestroyInterstitialAd(int index);
  void RequestAndLoadRewardedAd(int index);
  void ShowRewardedAd(int index, Action reward, Action failure);
  void DestroyRewardedlAd(int index);
  void RequestAndLoadRewarded_InterstitalAd(int index);
  void ShowRewarded_InterstitalAd(int index, Action reward);
  void ShowRewarded_InterstitalAd(int index, Action reward, Action failure);
  void DestroyRewarded_InterstitalAd(int index);

  // ---- app-open ads
  void LoadAppOpenAd();
  void ShowAdIfAvailable();
  void DestroyAppOpenAd();
  void RegisterEventHandlers(const std::shared_ptr<sdk::AppOpenAd>& ad);
  void OnAppStateChanged(sdk::AppState state);

 private:
  void log(const std::string& text) { PrintStatus(text, true); }
  bool banner_guard(int index, const std::string& out_of_range_line);
  void paid_record(const sdk::AdValue& value, const std::string& format_label);
  void subscribe_interstitial(int index, const std::shared_ptr<sdk::InterstitialAd>& ad);
  void subscribe_rewarded(int index, const std::shared_ptr<sdk::RewardedAd>& ad);
  void subscribe_rewarded_interstitial(int index, const std::shared_ptr<sdk::RewardedInterstitialAd>& ad);
  void on_initialized();
  sdk::AdNetwork& network() const;
  GoogleMobileAdsConsentController& consent() const;

  int app_state_token_ = 0;
};

}  // namespace br
