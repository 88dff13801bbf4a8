// App-open operations of the ad manager: one unit, loaded after initialisation, shown once at
// start-up inside the start-up window and afterwards on returns to the foreground, unless it
// expired (4 hours after loading, by the device's local clock) or the facade asked to skip.
#include <string>

#include "game/ads/ad_support.h"
#include "game/ads/admob_manager.h"
#include "game/ads/firebase_analytics.h"

namespace br {

namespace {
const char* yes_no(bool b) { return b ? "True" : "False"; }
}  // namespace

void AdmobManager::OnAppStateChanged(sdk::AppState state) {
  if (lowRam) return log("LowRAM");
  log(std::string("App State changed to : ") + sdk::name(state));
  if (state == sdk::AppState::Foreground) ShowAdIfAvailable();
}

void AdmobManager::LoadAppOpenAd() {
  log("Loading app open ad.");
  if (lowRam) return log("LowRAM");
  if (_appOpenAd) {
    log("Destroying app open ad.");
    _appOpenAd->destroy();
    _appOpenAd.reset();
  }
  network().load_app_open(
      _AppOpenAdId, sdk::AdRequest{},
      ads::bound(this, "LoadAppOpenAd",
                 [this](std::shared_ptr<sdk::AppOpenAd> ad, std::optional<sdk::LoadAdError> error) {
                   if (error) return log("App open ad failed to load an ad with error : " + sdk::to_string(*error));
                   if (!ad) return log("Unexpected error: App open ad load event fired with  null ad and null error.");
                   auto info = ad->response_info();
                   log("App open ad loaded with response : " + (info ? sdk::to_string(*info) : std::string()));
                   _appOpenAd = ad;
                   log(std::string("showFirstOpen = ") + yes_no(showFirstOpen));
                   _expireTime = ads::service<sdk::LocalClock>(*this, "local clock").now().plus_seconds(TIMEOUT);
                   RegisterEventHandlers(ad);
                   if (!showFirstOpen && CanShowAppopenAtStartup) {
                     log(std::string("showFirstOpen = ") + yes_no(showFirstOpen));
                     ShowAdIfAvailable();
                     showFirstOpen = true;
                   }
                 }));
}

void AdmobManager::ShowAdIfAvailable() {
  if (lowRam) return log("LowRAM");
  if (!canShowAppOpen) {
    canShowAppOpen = true;
    return;
  }
  auto now = ads::service<sdk::LocalClock>(*this, "local clock").now();
  if (_appOpenAd && _appOpenAd->can_show_ad() && now < _expireTime) {
    log("Showing app open ad.");
    _appOpenAd->show();
    HideBannersForOpenApp();
    return;
  }
  LoadAppOpenAd();
  log("App open ad is not ready yet.");
}

void AdmobManager::DestroyAppOpenAd() {
  if (lowRam) return log("LowRAM");
  if (!_appOpenAd) return;
  log("Destroying app open ad.");
  _appOpenAd->destroy();
  _appOpenAd.reset();
}

void AdmobManager::RegisterEventHandlers(const std::shared_ptr<sdk::AppOpenAd>& ad) {
  ad->paid.subscribe(ads::bound(this, "OnAdPaid", [this](const sdk::AdValue& v) {
    paid_record(v, ", Formate = AppOpen, _AppOpen AdId = " + _AppOpenAdId);
  }));
  ad->impression_recorded.subscribe(
      ads::bound(this, "OnAdImpressionRecorded", [this] { log("App open ad recorded an impression."); }));
  ad->clicked.subscribe(ads::bound(this, "OnAdClicked", [this] { log("App open ad was clicked."); }));
  ad->full_screen_opened.subscribe(
      ads::bound(this, "OnAdFullScreenContentOpened", [this] { log("App open ad full screen content opened."); }));
  ad->full_screen_closed.subscribe(ads::bound(this, "OnAdFullScreenContentClosed", [this] {
    ShowBannersForOpenApp();
    LoadAppOpenAd();
    log("App open ad full screen content closed.");
  }));
  ad->full_screen_failed.subscribe(ads::bound(this, "OnAdFullScreenContentFailed", [this](const sdk::AdError& e) {
    log("App open ad failed to open full screen content with error : " + sdk::to_string(e));
    ShowBannersForOpenApp();
    LoadAppOpenAd();
  }));
}

}  // namespace br
