// App-open operations of the ad manager: one unit, loaded after initialisation, shown once at
// start-up inside the start-up window and afterwards on returns to the foreground, unless it
// expired (4 hours after loading, by the device's local clock) or the facade asked to skip.
#include <string>

#include "game/ads/ad_manager.h"
#include "game/ads/ad_support.h"

namespace br {

namespace {
// Keeps one app-open ad and cycles it through load, show, close and load again. A finished load
// stores the ad, sets its expiry and subscribes its events, and only then may show it as the first
// one. A return to the foreground shows the stored ad if it is still good and otherwise requests a
// new one. Banners stand aside after a show and come back when the full-screen content closes or
// fails. With low_ram set, state changes, loads, shows and destroys end at a log line.
const char* yes_no(bool b) { return b ? "True" : "False"; }
}  // namespace

void AdManager::on_app_state_changed(sdk::AppState state) {
  if (low_ram) return log("LowRAM");
  log(std::string("App State changed to : ") + sdk::name(state));
  if (state == sdk::AppState::Foreground) show_app_open_if_available();
}

void AdManager::load_app_open() {
  log("Loading app open ad.");
  if (low_ram) return log("LowRAM");
  // The old ad is released before the request goes out, and a failed load puts nothing in its
  // place.
  if (app_open_ad) {
    log("Destroying app open ad.");
    app_open_ad->destroy();
    app_open_ad.reset();
  }
  network().load_app_open(
      app_open_id, sdk::AdRequest{},
      ads::bound(this, "LoadAppOpenAd",
                 [this](std::shared_ptr<sdk::AppOpenAd> ad, std::optional<sdk::LoadAdError> error) {
                   if (error) return log("App open ad failed to load an ad with error : " + sdk::to_string(*error));
                   if (!ad) return log("Unexpected error: App open ad load event fired with  null ad and null error.");
                   auto info = ad->response_info();
                   log("App open ad loaded with response : " + (info ? sdk::to_string(*info) : std::string()));
                   app_open_ad = ad;
                   log(std::string("showFirstOpen = ") + yes_no(shown_first_open));
                   // With the four-hour timeout an ad loaded at 10:00 can be shown until just
                   // before 14:00, as the test in show_app_open_if_available is a strict
                   // less-than.
                   app_open_expires = now().plus_seconds(app_open_timeout);
                   // Has to come before the show below, or the events of that first show could be
                   // missed.
                   subscribe_app_open(ad);
                   if (!shown_first_open && startup_window_open) {
                     log(std::string("showFirstOpen = ") + yes_no(shown_first_open));
                     show_app_open_if_available();
                     // Set after the attempt whatever came of it, so a skipped first show is not
                     // tried again by a later load.
                     shown_first_open = true;
                   }
                 }));
}

void AdManager::show_app_open_if_available() {
  if (low_ram) return log("LowRAM");
  // A request to skip lasts for one call: it is used up here, and the next call may show.
  if (!can_show_app_open) {
    can_show_app_open = true;
    return;
  }
  if (app_open_ad && app_open_ad->can_show_ad() && now() < app_open_expires) {
    log("Showing app open ad.");
    app_open_ad->show();
    hide_banners_for_app_open();
    return;
  }
  load_app_open();
  log("App open ad is not ready yet.");
}

void AdManager::destroy_app_open() {
  if (low_ram) return log("LowRAM");
  if (!app_open_ad) return;
  log("Destroying app open ad.");
  app_open_ad->destroy();
  app_open_ad.reset();
}

void AdManager::subscribe_app_open(const std::shared_ptr<sdk::AppOpenAd>& ad) {
  // The handlers capture the manager and not the ad; a shared pointer held in the ad's own events
  // would keep the ad alive.
  ad->paid.subscribe(ads::bound(this, "OnAdPaid", [this](const sdk::AdValue& v) {
    paid_record(v, ", Formate = AppOpen, _AppOpen AdId = " + app_open_id);
  }));
  log_on(ad->impression_recorded, "OnAdImpressionRecorded", "App open ad recorded an impression.");
  log_on(ad->clicked, "OnAdClicked", "App open ad was clicked.");
  log_on(ad->full_screen_opened, "OnAdFullScreenContentOpened", "App open ad full screen content opened.");
  ad->full_screen_closed.subscribe(ads::bound(this, "OnAdFullScreenContentClosed", [this] {
    show_banners_after_app_open();
    load_app_open();
    log("App open ad full screen content closed.");
  }));
  ad->full_screen_failed.subscribe(ads::bound(this, "OnAdFullScreenContentFailed", [this](const sdk::AdError& e) {
    log("App open ad failed to open full screen content with error : " + sdk::to_string(e));
    show_banners_after_app_open();
    load_app_open();
  }));
}

}  // namespace br
