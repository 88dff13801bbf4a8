// Banner operations of the ad manager: created on first request, shown, hidden, destroyed,
// and stood aside while an app-open ad covers the screen. The wish flag (_bannerShowing) is
// set before a load completes, so a banner that loads late still shows when it is wanted.
#include <string>

#include "game/ads/ad_support.h"
#include "game/ads/admob_manager.h"
#include "game/ads/firebase_analytics.h"

namespace br {

namespace {
std::string paid_text(const std::string& prefix, const sdk::AdValue& v) {
  return prefix + std::to_string(v.value_micros) + " " + v.currency_code + ".";
}
}  // namespace

void AdmobManager::paid_record(const sdk::AdValue& value, const std::string& format_label) {
  // Analytics is optional: without a handler the record has nowhere to go.
  auto* handler = FirebaseAnalyticsHandler::Instance.get();
  if (!handler) return;
  handler->LogFirebaseEvent("adValue.CurrencyCode = " + value.currency_code,
                            ", adValue.Value = " + std::to_string(static_cast<std::int32_t>(value.value_micros)),
                            format_label);
}

bool AdmobManager::banner_guard(int index, const std::string& out_of_range_line) {
  if (lowRam) {
    log("LowRAM");
    return false;
  }
  if (_BannerAdUnit.empty()) {
    log("_BannerAdUnit " + std::to_string(index) + " is Null");
    return false;
  }
  if (index < 0 || index >= static_cast<int>(_bannerViews.size())) {
    log(out_of_range_line);
    return false;
  }
  return true;
}

void AdmobManager::LoadAndShow_BannerAd(int index) {
  log("_Banner LoadAndShow called ");
  if (!banner_guard(index, "Index for _bannerViews " + std::to_string(index) + " is Out of Bound")) return;
  if (const auto& existing = at(_bannerViews, index)) {
    log("returning Because _bannerViews[index] " + existing->to_string());
    return;
  }
  auto view = network().create_banner(at(_BannerAdId, index), at(_BannerAdUnit, index).AdSize(),
                                      at(_BannerAdUnit, index)._AdPosition);
  at(_bannerViews, index) = view;
  const std::string i = std::to_string(index);

  view->loaded.subscribe(ads::bound(this, "OnBannerAdLoaded", [this, index] {
    at(_bannerLoaded, index) = true;
    if (!at(_bannerShowing, index)) Hide_BannerAd(index);
  }));
  view->load_failed.subscribe(ads::bound(this, "OnBannerAdLoadFailed", [this, index, i](const sdk::LoadAdError& e) {
    at(_bannerLoaded, index) = false;
    log("_bannerViews " + i + " Banner ad failed to load with error: " + e.message);
  }));
  view->paid.subscribe(ads::bound(this, "OnAdPaid", [this, index, i](const sdk::AdValue& v) {
    log(paid_text("_bannerViews " + i + " Banner view paid ", v));
    paid_record(v, ", Formate = Banner, Banner Ad Id = " + at(_BannerAdId, index));
  }));
  view->impression_recorded.subscribe(ads::bound(this, "OnAdImpressionRecorded", [this, i] {
    log("_bannerViews " + i + " Banner view recorded an impression.");
  }));
  view->clicked.subscribe(
      ads::bound(this, "OnAdClicked", [this, i] { log("_bannerViews " + i + " Banner ad recorded a click."); }));
  view->full_screen_opened.subscribe(ads::bound(this, "OnAdFullScreenContentOpened", [this, i] {
    log("_bannerViews " + i + " Banner view full screen content opened.");
  }));
  view->full_screen_closed.subscribe(ads::bound(this, "OnAdFullScreenContentClosed", [this, i] {
    log("_bannerViews " + i + " Banner view full screen content closed.");
  }));

  view->load_ad(sdk::AdRequest{});
}

void AdmobManager::Show_BannerAd(int index) {
  log("_Banner Show");
  if (!banner_guard(index, "_bannerViews " + std::to_string(index) + " is Out of bound")) return;
  const auto& view = at(_bannerViews, index);
  if (view && at(_bannerLoaded, index)) {
    view->show();
    at(_bannerShowing, index) = true;
    if (auto* handler = FirebaseAnalyticsHandler::Instance.get())
      handler->LogFirebaseEvent("Ad Action = Show", ", Ad Type = Banner ",
                                ", Formate = Banner, Banner Ad Id = " + at(_BannerAdId, index));
    return;
  }
  at(_bannerShowing, index) = true;
  LoadAndShow_BannerAd(index);
}

void AdmobManager::Hide_BannerAd(int index) {
  log("_Banner Hide");
  if (!banner_guard(index, "_bannerViews " + std::to_string(index) + " is Out of bound")) return;
  if (const auto& view = at(_bannerViews, index)) view->hide();
  at(_bannerShowing, index) = false;
}

void AdmobManager::Destroy_BannerAd(int index) {
  log("_Banner Destroy");
  if (!banner_guard(index, "_bannerViews " + std::to_string(index) + " is Out of bound")) return;
  if (auto& view = at(_bannerViews, index)) {
    view->destroy();
    view.reset();
  }
  at(_bannerLoaded, index) = false;
  at(_bannerShowing, index) = false;
}

void AdmobManager::HideBannersForOpenApp() {
  for (int i = 0; i < static_cast<int>(_bannerShowing.size()); ++i)
    if (_bannerShowing[i]) {
      at(_bannerShowingForAppOpen, i) = true;
      Hide_BannerAd(i);
    }
}

void AdmobManager::ShowBannersForOpenApp() {
  for (int i = 0; i < static_cast<int>(_bannerShowingForAppOpen.size()); ++i)
    if (_bannerShowingForAppOpen[i]) {
      _bannerShowingForAppOpen[i] = false;
      Show_BannerAd(i);
    }
}

}  // namespace br
