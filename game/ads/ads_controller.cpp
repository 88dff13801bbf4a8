// The ad facade: shortcuts by banner position, the ads-removed switch, the loading countdowns
// and the app-open skip after a full-screen ad. Never blocks the caller: a countdown runs as a
// timed sequence and the game goes on under its panel.
#include "game/ads/ads_controller.h"

#include <fmt/format.h>

#include "engine/platform/platform.h"
#include "engine/scene/registry.h"
#include "game/ads/ad_fields.h"
#include "game/state/saved_progress.h"

namespace br {

template <>
struct RecordLayout<LoadingCountdownObjects> {
  using R = LoadingCountdownObjects;
  // Binds each data name to its member. The strings differ from the C++ names, so a member can be
  // renamed freely as long as its string stays the same.
  static constexpr auto members = std::make_tuple(
      member("Canvas", &R::canvas), member("_Timer_Panel", &R::timer_panel), member("_BackGround", &R::backdrop),
      member("_CountdownTime", &R::seconds), member("_CountdownDisplay", &R::display));
};
// Lets the whole record serve as a single field, as `_LoadingAdStuff` does in the registration
// below.
template <>
struct FieldTraits<LoadingCountdownObjects> : RecordTraits<LoadingCountdownObjects> {};

namespace {

// Binds fields and operations to the names that data and scenes use. The strings are the contract
// here: several differ from the methods they reach, such as "ShowInterstitialAd_Admob" for
// `show_interstitial`.
const Registration<AdsController> reg("AdsController", [](TypeBuilder<AdsController>& t) {
  using A = AdsController;
  t.instance_field("Instance")
      .field("TestMode", &A::test_mode)
      .field("_admobManager", &A::manager_ref)
      .field("_LoadingAdStuff", &A::countdown)
      .field("_adsRemoved", &A::ads_removed)
      .op("ShowBanner_TopAddaptive", &A::show_top_banner)
      .op("HideBanner_TopAddaptive", &A::hide_top_banner)
      .op("ShowBanner_TopLeft", &A::show_top_left_banner)
      .op("HideBanner_TopLeft", &A::hide_top_left_banner)
      .op("ShowBanner_MrectBottomLeft", &A::show_rectangle_banner)
      .op("HideBanner_MrectBottomLeft", &A::hide_rectangle_banner)
      .op("HideAllBanners", &A::hide_all_banners)
      .op("ShowInterstitialAd_Admob", &A::show_interstitial)
      .op("ShowInterstitialAd_Loading_Admob", &A::show_interstitial_after_countdown)
      .op("Test_ShowReward", &A::test_show_reward)
      .op("Test_Reward", &A::test_reward)
      .op("ShowBanner_Admob", &A::show_banner)
      .op("HideBanner_Admob", &A::hide_banner)
      .op("DestroyBanner_Admob", &A::destroy_banner)
      .op("ShowInterstitial", &A::show_interstitial_unit);
});

// The sign is tested first, so a negative index is refused before any caller casts it to an
// unsigned subscript.
bool in_range(int index, std::size_t size) { return index >= 0 && index < static_cast<int>(size); }

// A slot of a loaded-ad table, or nothing for an index outside it.
const sdk::FullScreenAd* slot(const AdManager::FullScreenAds& table, int index) {
  return in_range(index, table.size()) ? table[static_cast<std::size_t>(index)].get() : nullptr;
}
// Stricter than a filled slot: the ad object must also say that it can be shown. An index outside
// the table and an empty slot both give false.
bool showable(const AdManager::FullScreenAds& table, int index) {
  const sdk::FullScreenAd* ad = slot(table, index);
  return ad && ad->can_show_ad();
}

// The countdown's objects are optional: a missing one must never leave the game paused.
void set_active(const Ref<Object>& o, bool on) {
  if (Object* p = o.get()) p->set_active(on);
}

}  // namespace

AdManager& AdsController::manager() const { return manager_ref.checked(); }

// ---- lifecycle -----------------------------------------------------------------------------

void AdsController::on_awake() {
  // One facade per world: the first to wake claims the world's state. A later one, for instance
  // from a reloaded scene, destroys its own object and returns before it can touch the manager or
  // the settings.
  auto& self = world()->state<Ref<AdsController>>();
  if (self && self.get() != this) {
    world()->destroy(object());
    return;
  }
  self = this;
  world()->keep_across_loads(object());
  // The facade's test mode overrides whatever the manager was configured with.
  manager().test_mode = test_mode;
  Store& store = settings(*this);
  // The saved value replaces the configured one only if the key exists. A stored 1 means removed;
  // any other number means ads stay on.
  if (store.has_key(keys::ads_removed)) ads_removed = store.get_int(keys::ads_removed) == 1;
}

// The countdown's objects start hidden, and the screen is kept awake until the application quits.
void AdsController::start() {
  set_active(countdown.canvas, false);
  set_active(countdown.timer_panel, false);
  Platform::of(*world()).set_screen_sleep(false);
}

void AdsController::on_application_quit() { Platform::of(*world()).set_screen_sleep(true); }

// ---- shortcuts -----------------------------------------------------------------------------

void AdsController::show_top_banner() { show_banner(0); }
void AdsController::hide_top_banner() { hide_banner(0); }
void AdsController::show_top_left_banner() { show_banner(1); }
void AdsController::hide_top_left_banner() { hide_banner(1); }
void AdsController::show_rectangle_banner() { show_banner(2); }
void AdsController::hide_rectangle_banner() { hide_banner(2); }

// Walks the unit table, so it also covers banners that have no shortcut of their own.
void AdsController::hide_all_banners() {
  for (int i = 0; i < static_cast<int>(manager().banner_units.size()); ++i) hide_banner(i);
}

void AdsController::show_interstitial() { show_interstitial_unit(0); }
void AdsController::show_interstitial_after_countdown() { show_interstitial_countdown(0, {}); }
void AdsController::show_rewarded(RewardActions actions) { show_rewarded_unit(0, std::move(actions)); }
void AdsController::show_rewarded_after_countdown(RewardActions actions) {
  show_rewarded_countdown(0, std::move(actions), {});
}

void AdsController::test_show_reward() {
  // The callback holds a `Ref` and tests it, because the reward may arrive after this object is
  // gone. The null failure action is allowed; `show_rewarded_unit` tests it before calling.
  show_rewarded_unit(0, {[self = Ref<AdsController>(this)] {
                           if (self) self->test_reward();
                         },
                         nullptr});
}

// ---- banners -------------------------------------------------------------------------------

void AdsController::show_banner(int index) {
  AdManager& m = manager();
  if (m.banner_units.empty() || ads_removed) return;
  // The three tables are sized separately, so the index must fit each of them before the
  // subscripts below.
  if (!in_range(index, m.banner_units.size()) || !in_range(index, m.banner_loaded.size()) ||
      !in_range(index, m.banner_wanted.size()))
    return;
  // A banner that is loaded but not currently wanted only needs showing again. In every other case
  // it is marked as wanted first and then requested, so the mark is already set when the load
  // begins.
  if (m.banner_loaded[index] && !m.banner_wanted[index]) {
    m.show_banner(index);
    return;
  }
  m.banner_wanted[index] = true;
  m.load_and_show_banner(index);
}

void AdsController::hide_banner(int index) {
  AdManager& m = manager();
  if (m.banner_units.empty() || ads_removed || !in_range(index, m.banner_units.size())) return;
  m.hide_banner(index);
}

void AdsController::destroy_banner(int index) {
  AdManager& m = manager();
  if (m.banner_units.empty() || ads_removed || !in_range(index, m.banner_units.size())) return;
  m.destroy_banner(index);
}

// ---- interstitials -------------------------------------------------------------------------

void AdsController::show_interstitial_unit(int index) {
  AdManager& m = manager();
  // The index is checked against the table of ad slots, not the configured units, because the
  // slots are what is read next.
  if (m.interstitial_units.empty() || ads_removed || !in_range(index, m.interstitial_ads.size())) return;
  if (showable(m.interstitial_ads, index)) {
    m.show_interstitial(index);
    // Clearing this makes the app-open ad skip the return from this full-screen ad, so the player
    // does not get two in a row.
    m.can_show_app_open = false;
    return;
  }
  // Nothing is shown on this call; it only requests the ad so that a later call can find it ready.
  m.load_interstitial(index);
}

void AdsController::show_interstitial_countdown(int index, CountdownOptions options) {
  if (manager().interstitial_units.empty() || ads_removed) return;
  CountdownSteps steps;
  // Only asks whether the slot is filled, and a missing manager counts as not loaded. The finish
  // step therefore makes the stricter test again before showing.
  steps.loaded = [this, index] {
    const AdManager* m = manager_ref.get();
    return m && slot(m->interstitial_ads, index);
  };
  steps.finish = [this, index] {
    AdManager& m = manager();
    if (showable(m.interstitial_ads, index)) {
      m.show_interstitial(index);
      m.can_show_app_open = false;
    } else {
      // `close_countdown` hides only the timer panel, so with no ad to show the canvas has to be
      // hidden here.
      set_active(countdown.canvas, false);
    }
  };
  start_sequence("Countdown", run_countdown(options, std::move(steps)));
}

// ---- the countdown -------------------------------------------------------------------------

void AdsController::open_countdown(const CountdownOptions& options) {
  set_active(countdown.canvas, true);
  set_active(countdown.timer_panel, true);
  set_active(countdown.backdrop, options.show_backdrop);
  // A scale of 0 freezes game time, which is why the countdown waits in real time. Without the
  // pause the scale is set to 1, not left as it was.
  world()->time().scale = options.pause_game_time ? 0.0f : 1.0f;
}

// Prints a whole number, so 5.0 shows as "5". A missing text object is skipped and the count goes
// on.
void AdsController::show_remaining(float seconds) {
  if (Text* t = countdown.display.get()) t->text = fmt::format("{:.0f}", seconds);
}

// Sets the time scale to 1 whatever it was before the countdown opened.
void AdsController::close_countdown() {
  show_remaining(0);
  set_active(countdown.timer_panel, false);
  world()->time().scale = 1.0f;
}

// Options and steps are taken by value because the sequence outlives the call that starts it;
// references to the caller's locals would dangle after the first wait. The order is open, prepare,
// count, close, finish.
Sequence AdsController::run_countdown(CountdownOptions options, CountdownSteps steps) {
  open_countdown(options);
  // A fault here is logged and the countdown goes on: it must give the time scale back.
  if (steps.prepare) world()->guard(*this, "Countdown", steps.prepare);
  // With 5 seconds it shows 5, 4, 3, 2, 1 and waits one real second after each. With 0 the loop is
  // skipped and the finish step follows at once.
  for (float remaining = static_cast<float>(countdown.seconds); remaining > 0; remaining -= 1) {
    show_remaining(remaining);
    co_await wait_realtime(1.0);
    // Tested after the wait, so even an ad that is already loaded leaves the panel up for about
    // one second.
    if (options.show_when_loaded && steps.loaded()) break;
  }
  // Closing comes first so that game time runs again before the finish step shows an ad or calls
  // the caller's actions.
  close_countdown();
  steps.finish();
}

// ---- rewarded ------------------------------------------------------------------------------

void AdsController::show_rewarded_unit(int index, RewardActions actions) {
  // Tries the rewarded ad first, then the rewarded interstitial at the same index. The ads-removed
  // switch is not consulted, so players who removed ads can still earn rewards.
  AdManager& m = manager();
  if (m.rewarded_units.empty()) return;
  if (showable(m.rewarded_ads, index)) {
    m.show_rewarded(index, std::move(actions));
    m.can_show_app_open = false;
    return;
  }
  if (showable(m.rewarded_interstitial_ads, index)) {
    // The preferred format was not ready, so it is requested again while the substitute is shown.
    m.load_rewarded(index);
    m.show_rewarded_interstitial(index, std::move(actions));
    m.can_show_app_open = false;
    return;
  }
  // Neither format is ready: the caller is told at once, and the substitute is requested for a
  // later attempt.
  if (actions.failure) actions.failure();
  m.load_rewarded_interstitial(index);
}

void AdsController::show_rewarded_countdown(int index, RewardActions actions, CountdownOptions options) {
  if (manager().rewarded_units.empty()) return;
  CountdownSteps steps;
  // Requests at most one ad: the rewarded one if its slot is empty, otherwise the rewarded
  // interstitial if that slot is empty. With both filled, nothing is requested.
  steps.prepare = [this, index] {
    AdManager& m = manager();
    if (!slot(m.rewarded_ads, index))
      m.load_rewarded(index);
    else if (!slot(m.rewarded_interstitial_ads, index))
      m.load_rewarded_interstitial(index);
  };
  // Either format may end the wait, since `show_rewarded_unit` can use whichever is ready.
  steps.loaded = [this, index] {
    const AdManager* m = manager_ref.get();
    return m && (slot(m->rewarded_ads, index) || slot(m->rewarded_interstitial_ads, index));
  };
  // `mutable` allows the stored actions to be moved out. That leaves them spent, so this step may
  // run only once, as `run_countdown` does.
  steps.finish = [this, index, actions = std::move(actions)]() mutable {
    show_rewarded_unit(index, std::move(actions));
  };
  start_sequence("Countdown", run_countdown(options, std::move(steps)));
}

}  // namespace br
