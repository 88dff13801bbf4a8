// Panel-driven ad requests and the rewarded-view counter. Depends on the ad facade and the
// saved-settings store.
#include "game/ads/ad_panels.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/scene/registry.h"
#include "game/ads/ads_controller.h"
#include "game/state/saved_progress.h"

namespace br {

namespace {

// Connects panels and buttons to ads and counts rewarded views towards a prize. One component
// shows and hides ads as its panel opens and closes, and another runs authored calls on those same
// events and offers banner operations by name. The counter reads its saved count when enabled, and
// each reward raises and saves it until the total is reached, when the authored reward calls run.
// Ad requests go through the AdsController of the world and are skipped where there is none.
const Registration<LoadAds> load_ads_reg("LoadAds", [](TypeBuilder<LoadAds>&) {});

// onEnable and onDisable hold lists of authored calls, while the operations are what scenes and
// the console can invoke by name.
const Registration<AdEventController> event_reg("AdEventController", [](TypeBuilder<AdEventController>& t) {
  using E = AdEventController;
  t.field("onEnable", &E::on_enable_calls)
      .field("onDisable", &E::on_disable_calls)
      .op("Show_MrectBanner_BottomLeft", &E::show_rectangle_banner)
      .op("Hide_MrectBanner_BottomLeft", &E::hide_rectangle_banner)
      .op("Show_SimpleBanner_Top", &E::show_simple_banner_top)
      .op("Show_SimpleBanner_TopRight", &E::show_simple_banner_top_right)
      .op("Show_SimpleBanner_TopLeft", &E::show_simple_banner_top_left)
      .op("Hide_SimpleBanner_Top", &E::hide_simple_banner_top)
      .op("Hide_SimpleBanner_TopRight", &E::hide_simple_banner_top_right)
      .op("Hide_SimpleBanner_TopLeft", &E::hide_simple_banner_top_left);
});

// An authored _WatchCount does not last: on_enable() overwrites it with the count saved under
// _CountKey. Counters given the same key therefore share one saved count.
const Registration<RewardedCounter> counter_reg("RewardedCounter", [](TypeBuilder<RewardedCounter>& t) {
  using R = RewardedCounter;
  t.field("_CountKey", &R::count_key)
      .field("_WatchedCountText", &R::watched_count_text)
      .field("_TotalCountText", &R::total_count_text)
      .field("_WatchCount", &R::watch_count)
      .field("_TotalCount", &R::total_count)
      .field("_RewardSound", &R::reward_sound)
      .field("_CounterSound", &R::counter_sound)
      .field("_OnRewarded", &R::on_rewarded)
      .field("_aS", &R::sound_source)
      .op("Rewarded", &R::rewarded)
      .op("ShowRewarded", &R::show_rewarded)
      .op("Destroyit", &R::destroy_it);
});

// Runs the calls in authored order with the component as caller; an empty list does nothing.
void raise(const std::vector<BoundCall>& event, const Component& caller) {
  for (const auto& call : event) call.run(caller);
}

// Overwrites the clip and volume of the source, so whatever the scene set on it is lost after the
// first sound.
void play_once(AudioSource& source, const std::string& clip) {
  source.clip = clip;
  source.volume = 1;
  source.play();
}

}  // namespace

// ---- LoadAds -------------------------------------------------------------------------------

// A panel opens and closes the same without the boot scene's services.
void LoadAds::on_enable() {
  if (auto* ads = AdsController::instance(world())) {
    ads->show_interstitial_after_countdown();
    ads->show_rectangle_banner();
  }
}

void LoadAds::on_disable() {
  if (auto* ads = AdsController::instance(world())) ads->hide_rectangle_banner();
}

// ---- AdEventController ---------------------------------------------------------------------

void AdEventController::on_enable() { raise(on_enable_calls, *this); }
void AdEventController::on_disable() { raise(on_disable_calls, *this); }

// Index 2 must match the one in hide_rectangle_banner(), or the panel would hide another banner
// than it showed. The log line is written even when there is no controller.
void AdEventController::show_rectangle_banner() {
  if (auto* ads = AdsController::instance(world())) ads->show_banner(2);
  Log::info("Show_MrectBanner_BottomLeft");
}

void AdEventController::hide_rectangle_banner() {
  if (auto* ads = AdsController::instance(world())) ads->hide_banner(2);
  Log::info("Hide_MrectBanner_BottomLeft");
}

void AdEventController::show_simple_banner_top() { Log::info("Show_SimpleBanner_Top"); }
void AdEventController::show_simple_banner_top_right() { Log::info("Show_SimpleBanner_TopRight"); }
void AdEventController::show_simple_banner_top_left() { Log::info("Show_SimpleBanner_TopLeft"); }
void AdEventController::hide_simple_banner_top() { Log::info("Hide_SimpleBanner_Top"); }
void AdEventController::hide_simple_banner_top_right() { Log::info("Hide_SimpleBanner_TopRight"); }
void AdEventController::hide_simple_banner_top_left() { Log::info("Hide_SimpleBanner_TopLeft"); }

// ---- RewardedCounter -----------------------------------------------------------------------

void RewardedCounter::on_enable() {
  // An authored source wins; otherwise one is looked for on the same object. It may still be
  // missing, which rewarded() allows for.
  if (!sound_source) sound_source = object().get_component<AudioSource>();
  // A key that was never saved counts as 0 views.
  watch_count = settings(*this).get_int(count_key, 0);
  show_counts();
  // A finished counter hides itself: with a total of 3, a saved 3 switches the object off and a
  // saved 2 leaves it on.
  if (watch_count >= total_count) object().set_active(false);
}

// Both text references are used without a test, so the scene has to set them.
void RewardedCounter::show_counts() {
  watched_count_text->text = std::to_string(watch_count);
  total_count_text->text = std::to_string(total_count);
}

// With a total of 3, the first and second views play the counter sound and stop there; the third
// plays the reward sound and raises on_rewarded.
void RewardedCounter::rewarded() {
  Store& store = settings(*this);
  ++watch_count;
  store.set_int(count_key, watch_count);
  // Saved before any sound or authored call runs, so a view already counted survives if the game
  // closes during them.
  store.save();
  watched_count_text->text = std::to_string(watch_count);
  if (watch_count < total_count) {
    if (AudioSource* source = sound_source.get())
      play_once(*source, counter_sound);
    else
      Log::error("AudioSource  is Empty");
    return;
  }
  // A missing source only costs the sound here; the reward calls still run.
  if (AudioSource* source = sound_source.get()) play_once(*source, reward_sound);
  raise(on_rewarded, *this);
}

// Only switches the object off. The saved count remains, so enabling it again after the total is
// reached hides it once more.
void RewardedCounter::destroy_it() { object().set_active(false); }

}  // namespace br
