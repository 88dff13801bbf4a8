// Banner operations of the ad manager: created on first request, shown, hidden, destroyed,
// and stood aside while an app-open ad covers the screen. The wish flag (banner_wanted) is
// set before a load completes, so a banner that loads late still shows when it is wanted.
#include <string>

#include "game/ads/ad_manager.h"
#include "game/ads/ad_support.h"
#include "game/ads/analytics_handler.h"

namespace br {

// Runs several banners by index over parallel lists of ids, units, views and flags, and holds the
// helpers that send paid and show records to analytics. show_banner shows a loaded view, or else
// marks the banner as wanted and goes on to load_and_show_banner; the loaded event later hides the
// view if the wish has gone by then. Hiding and destroying clear the wish, and the app-open pair
// carries it over in a flag of its own. Loading, showing, hiding and destroying all pass
// banner_guard before they touch the lists.
void AdManager::paid_record(const sdk::AdValue& value, const std::string& format_label) {
  // Analytics is optional: without a handler the record has nowhere to go.
  auto* handler = AnalyticsHandler::instance(world());
  if (!handler) return;
  handler->log_event("adValue.CurrencyCode = " + value.currency_code,
                     ", adValue.Value = " + std::to_string(static_cast<std::int32_t>(value.value_micros)),
                     format_label);
}

void AdManager::log_on(sdk::Event<>& event, const char* operation, std::string line) {
  // The line is moved into the handler, so each subscription owns its text and does not depend on
  // the caller's string when the event fires.
  event.subscribe(ads::bound(this, operation, [this, line = std::move(line)] { log(line); }));
}

void AdManager::show_record(const std::string& ad_type, const std::string& id_label) {
  if (auto* handler = AnalyticsHandler::instance(world())) handler->log_event("Ad Action = Show", ad_type, id_label);
}

// Logs the first condition that fails and returns false, and the caller then stops. The range
// comes from banner_views: with two views, 0 and 1 pass while -1 and 2 do not.
bool AdManager::banner_guard(int index, const std::string& out_of_range_line) {
  if (low_ram) {
    log("LowRAM");
    return false;
  }
  if (banner_units.empty()) {
    log("_BannerAdUnit " + std::to_string(index) + " is Null");
    return false;
  }
  if (index < 0 || index >= static_cast<int>(banner_views.size())) {
    log(out_of_range_line);
    return false;
  }
  return true;
}

void AdManager::load_and_show_banner(int index) {
  log("_Banner LoadAndShow called ");
  if (!banner_guard(index, "Index for _bannerViews " + std::to_string(index) + " is Out of Bound")) return;
  // A view that is still loading also ends here, so repeated requests do not start a second load
  // for the same index.
  if (const auto& existing = at(banner_views, index)) {
    log("returning Because _bannerViews[index] " + existing->to_string());
    return;
  }
  auto view = network().create_banner(at(banner_ids, index), at(banner_units, index).network_size(),
                                      at(banner_units, index).position);
  // Stored and subscribed before load_ad, so that a loaded event finds its handler in place and
  // hide_banner finds the view in the list.
  at(banner_views, index) = view;
  subscribe_banner(index, *view);
  view->load_ad(sdk::AdRequest{});
}

void AdManager::subscribe_banner(int index, sdk::BannerView& view) {
  const std::string unit = "_bannerViews " + std::to_string(index);
  view.loaded.subscribe(ads::bound(this, "OnBannerAdLoaded", [this, index] {
    at(banner_loaded, index) = true;
    // A hide_banner call during the load cleared the wish but could not stop the load, so the view
    // is hidden once it arrives.
    if (!at(banner_wanted, index)) hide_banner(index);
  }));
  view.load_failed.subscribe(ads::bound(this, "OnBannerAdLoadFailed", [this, index, unit](const sdk::LoadAdError& e) {
    at(banner_loaded, index) = false;
    log(unit + " Banner ad failed to load with error: " + e.message);
  }));
  view.paid.subscribe(ads::bound(this, "OnAdPaid", [this, index, unit](const sdk::AdValue& v) {
    log(unit + " Banner view paid " + std::to_string(v.value_micros) + " " + v.currency_code + ".");
    paid_record(v, ", Formate = Banner, Banner Ad Id = " + at(banner_ids, index));
  }));
  log_on(view.impression_recorded, "OnAdImpressionRecorded", unit + " Banner view recorded an impression.");
  log_on(view.clicked, "OnAdClicked", unit + " Banner ad recorded a click.");
  log_on(view.full_screen_opened, "OnAdFullScreenContentOpened", unit + " Banner view full screen content opened.");
  log_on(view.full_screen_closed, "OnAdFullScreenContentClosed", unit + " Banner view full screen content closed.");
}

void AdManager::show_banner(int index) {
  log("_Banner Show");
  if (!banner_guard(index, "_bannerViews " + std::to_string(index) + " is Out of bound")) return;
  const auto& view = at(banner_views, index);
  if (view && at(banner_loaded, index)) {
    view->show();
    at(banner_wanted, index) = true;
    show_record(", Ad Type = Banner ", ", Formate = Banner, Banner Ad Id = " + at(banner_ids, index));
    return;
  }
  // Set before the load starts, because the loaded handler reads it to decide whether the banner
  // may stay.
  at(banner_wanted, index) = true;
  load_and_show_banner(index);
}

void AdManager::hide_banner(int index) {
  log("_Banner Hide");
  if (!banner_guard(index, "_bannerViews " + std::to_string(index) + " is Out of bound")) return;
  if (const auto& view = at(banner_views, index)) view->hide();
  // Cleared even when the view has not loaded yet; the loaded handler then acts on it.
  at(banner_wanted, index) = false;
}

void AdManager::destroy_banner(int index) {
  log("_Banner Destroy");
  if (!banner_guard(index, "_bannerViews " + std::to_string(index) + " is Out of bound")) return;
  if (auto& view = at(banner_views, index)) {
    view->destroy();
    view.reset();
  }
  // With the view gone and this flag false, the next show_banner takes the path that creates a new
  // view.
  at(banner_loaded, index) = false;
  at(banner_wanted, index) = false;
}

void AdManager::hide_banners_for_app_open() {
  for (int i = 0; i < static_cast<int>(banner_wanted.size()); ++i)
    if (banner_wanted[i]) {
      // Marked before hide_banner clears the wish, as the mark is then the only trace of it. With
      // wanted flags true and false, only banner 0 is marked and later shown again; banner 1 stays
      // hidden.
      at(banner_hidden_for_app_open, i) = true;
      hide_banner(i);
    }
}

void AdManager::show_banners_after_app_open() {
  for (int i = 0; i < static_cast<int>(banner_hidden_for_app_open.size()); ++i)
    if (banner_hidden_for_app_open[i]) {
      // Cleared first, so each mark brings its banner back once, and another call finds nothing to
      // restore.
      banner_hidden_for_app_open[i] = false;
      show_banner(i);
    }
}

}  // namespace br
