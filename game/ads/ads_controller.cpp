// The ad facade: shortcuts by banner position, the ads-removed switch, the loading countdowns
// and the app-open skip after a full-screen ad. Never blocks the caller: a countdown runs as a
// timed sequence and the game goes on under its panel.
#include "game/ads/ads_controller.h"

#include <fmt/format.h>

#include "engine/platform/platform.h"
#include "engine/scene/registry.h"
#include "game/ads/ad_fields.h"
#include "game/ads/admob_manager.h"
#include "game/state/saved_progress.h"

namespace br {

template <>
struct RecordLayout<_loadingAdStuff> {
  using R = _loadingAdStuff;
  static constexpr auto members = std::make_tuple(
      member("Canvas", &R::Canvas), member("_Timer_Panel", &R::_Timer_Panel), member("_BackGround", &R::_BackGround),
      member("_CountdownTime", &R::_CountdownTime), member("_CountdownDisplay", &R::_CountdownDisplay));
};
template <>
struct FieldTraits<_loadingAdStuff> : RecordTraits<_loadingAdStuff> {};

namespace {

const Registration<AdsController> reg("AdsController", [](TypeBuilder<AdsController>& t) {
  using A = AdsController;
  t.static_field("Instance", &A::Instance)
      .field("TestMode", &A::TestMode)
      .field("_admobManager", &A::_admobManager)
      .field("_LoadingAdStuff", &A::_LoadingAdStuff)
      .field("_adsRemoved", &A::_adsRemoved)
      .op("ShowBanner_TopAddaptive", &A::ShowBanner_TopAddaptive)
      .op("HideBanner_TopAddaptive", &A::HideBanner_TopAddaptive)
      .op("ShowBanner_TopLeft", &A::ShowBanner_TopLeft)
      .op("HideBanner_TopLeft", &A::HideBanner_TopLeft)
      .op("ShowBanner_MrectBottomLeft", &A::ShowBanner_MrectBottomLeft)
      .op("HideBanner_MrectBottomLeft", &A::HideBanner_MrectBottomLeft)
      .op("HideAllBanners", &A::HideAllBanners)
      .op("ShowInterstitialAd_Admob", &A::ShowInterstitialAd_Admob)
      .op("ShowInterstitialAd_Loading_Admob", &A::ShowInterstitialAd_Loading_Admob)
      .op("Test_ShowReward", &A::Test_ShowReward)
      .op("Test_Reward", &A::Test_Reward)
      .op("ShowBanner_Admob", &A::ShowBanner_Admob)
      .op("HideBanner_Admob", &A::HideBanner_Admob)
      .op("DestroyBanner_Admob", &A::DestroyBanner_Admob)
      .op("ShowInterstitial", &A::ShowInterstitial);
});

bool in_range(int index, std::size_t size) { return index >= 0 && index < static_cast<int>(size); }

// A slot of a loaded-ad table, or nothing for an index outside it.
template <class Ad>
Ad* slot(const std::vector<std::shared_ptr<Ad>>& table, int index) {
  return in_range(index, table.size()) ? table[static_cast<std::size_t>(index)].get() : nullptr;
}
template <class Ad>
bool showable(const std::vector<std::shared_ptr<Ad>>& table, int index) {
  Ad* ad = slot(table, index);
  return ad && ad->can_show_ad();
}

// The countdown's objects are optional: a missing one must never leave the game paused.
void set_active(const Ref<Object>& o, bool on) {
  if (Object* p = o.get()) p->set_active(on);
}

}  // namespace

AdmobManager& AdsController::manager() const { return _admobManager.checked(); }

// ---- lifecycle -----------------------------------------------------------------------------

void AdsController::on_awake() {
  if (Instance && Instance.get() != this) {
    world()->destroy(object());
    return;
  }
  Instance = this;
  world()->keep_across_loads(object());
  manager()._TestMode = TestMode;
  Store& store = settings(*this);
  if (store.has_key(keys::ads_removed)) _adsRemoved = store.get_int(keys::ads_removed) == 1;
}

void AdsController::start() {
  set_active(_LoadingAdStuff.Canvas, false);
  set_active(_LoadingAdStuff._Timer_Panel, false);
  Platform::of(*world()).set_screen_sleep(false);
}

void AdsController::on_application_quit() { Platform::of(*world()).set_screen_sleep(true); }

// ---- shortcuts -----------------------------------------------------------------------------

void AdsController::ShowBanner_TopAddaptive() { ShowBanner_Admob(0); }
void AdsController::HideBanner_TopAddaptive() { HideBanner_Admob(0); }
void AdsController::ShowBanner_TopLeft() { ShowBanner_Admob(1); }
void AdsController::HideBanner_TopLeft() { HideBanner_Admob(1); }
void AdsController::ShowBanner_MrectBottomLeft() { ShowBanner_Admob(2); }
void AdsController::HideBanner_MrectBottomLeft() { HideBanner_Admob(2); }

void AdsController::HideAllBanners() {
  for (int i = 0; i < static_cast<int>(manager()._BannerAdUnit.size()); ++i) HideBanner_Admob(i);
}

void AdsController::ShowInterstitialAd_Admob() { ShowInterstitial(0); }
void AdsController::ShowInterstitialAd_Loading_Admob() { ShowInterstitial_Loading(0, false, true, true); }

void AdsController::ShowRewardedAd_Admob(Action reward, Action failure) {
  ShowRewardedAd(0, std::move(reward), std::move(failure));
}

void AdsController::ShowRewardedAd_Loading_Admob(Action reward, Action failure) {
  ShowRewarded_Loading(0, std::move(reward), std::move(failure), false, true, true);
}

void AdsController::Test_ShowReward() {
  ShowRewardedAd(
      0,
      [self = Ref<AdsController>(this)] {
        if (self) self->Test_Reward();
      },
      nullptr);
}

// ---- banners -------------------------------------------------------------------------------

void AdsController::ShowBanner_Admob(int index) {
  AdmobManager& m = manager();
  if (m._BannerAdUnit.empty() || _adsRemoved) return;
  if (!in_range(index, m._BannerAdUnit.size()) || !in_range(index, m._bannerLoaded.size()) ||
      !in_range(index, m._bannerShowing.size()))
    return;
  if (m._bannerLoaded[index] && !m._bannerShowing[index]) {
    m.Show_BannerAd(index);
    return;
  }
  m._bannerShowing[index] = true;
  m.LoadAndShow_BannerAd(index);
}

void AdsController::HideBanner_Admob(int index) {
  AdmobManager& m = manager();
  if (m._BannerAdUnit.empty() || _adsRemoved || !in_range(index, m._BannerAdUnit.size())) return;
  m.Hide_BannerAd(index);
}

void AdsController::DestroyBanner_Admob(int index) {
  AdmobManager& m = manager();
  if (m._BannerAdUnit.empty() || _adsRemoved || !in_range(index, m._BannerAdUnit.size())) return;
  m.Destroy_BannerAd(index);
}

// ---- interstitials -------------------------------------------------------------------------

void AdsController::ShowInterstitial(int index) {
  AdmobManager& m = manager();
  if (m._InterstitialAdUnit.empty() || _adsRemoved || !in_range(index, m._interstitialAd.size())) return;
  if (showable(m._interstitialAd, index)) {
    m.ShowInterstitialAd(index);
    m.canShowAppOpen = false;
    return;
  }
  m.RequestAndLoadInterstitialAd(index);
}

void AdsController::ShowInterstitial_Loading(int index, bool show_when_loaded, bool show_backdrop,
                                             bool pause_game_time) {
  if (manager()._InterstitialAdUnit.empty() || _adsRemoved) return;
  start_sequence("Countdown", Countdown(index, show_when_loaded, show_backdrop, pause_game_time));
}

void AdsController::open_countdown(bool show_backdrop, bool pause_game_time) {
  set_active(_LoadingAdStuff.Canvas, true);
  set_active(_LoadingAdStuff._Timer_Panel, true);
  set_active(_LoadingAdStuff._BackGround, show_backdrop);
  world()->time().scale = pause_game_time ? 0.0f : 1.0f;
}

void AdsController::show_remaining(float seconds) {
  if (Text* t = _LoadingAdStuff._CountdownDisplay.get()) t->text = fmt::format("{:.0f}", seconds);
}

void AdsController::close_countdown() {
  show_remaining(0);
  set_active(_LoadingAdStuff._Timer_Panel, false);
  world()->time().scale = 1.0f;
}

Sequence AdsController::Countdown(int index, bool show_when_loaded, bool show_backdrop, bool pause_game_time) {
  open_countdown(show_backdrop, pause_game_time);
  for (float remaining = static_cast<float>(_LoadingAdStuff._CountdownTime); remaining > 0; remaining -= 1) {
    show_remaining(remaining);
    co_await wait_realtime(1.0);
    AdmobManager* m = _admobManager.get();
    if (show_when_loaded && m && slot(m->_interstitialAd, index)) break;
  }
  close_countdown();
  AdmobManager& m = manager();
  if (showable(m._interstitialAd, index)) {
    m.ShowInterstitialAd(index);
    m.canShowAppOpen = false;
  } else {
    set_active(_LoadingAdStuff.Canvas, false);
  }
}

// ---- rewarded ------------------------------------------------------------------------------

void AdsController::ShowRewardedAd(int index, Action reward, Action failure) {
  AdmobManager& m = manager();
  if (m._RewardedAdUnit.empty()) return;
  if (showable(m._rewardedAd, index)) {
    m.ShowRewardedAd(index, std::move(reward), std::move(failure));
    m.canShowAppOpen = false;
    return;
  }
  if (showable(m._rewardedIntertitialAd, index)) {
    m.RequestAndLoadRewardedAd(index);
    m.ShowRewarded_InterstitalAd(index, std::move(reward), std::move(failure));
    m.canShowAppOpen = false;
    return;
  }
  if (failure) failure();
  m.RequestAndLoadRewarded_InterstitalAd(index);
}

void AdsController::ShowRewarded_Loading(int index, Action reward, Action failure, bool show_when_loaded,
                                         bool show_backdrop, bool pause_game_time) {
  if (manager()._RewardedAdUnit.empty()) return;
  start_sequence("Countdown", Countdown(index, std::move(reward), std::move(failure), show_when_loaded, show_backdrop,
                                        pause_game_time));
}

Sequence AdsController::Countdown(int index, Action reward, Action failure, bool show_when_loaded, bool show_backdrop,
                                  bool pause_game_time) {
  open_countdown(show_backdrop, pause_game_time);
  // A fault here is logged and the countdown goes on: it must give the time scale back.
  world()->guard(*this, "Countdown", [&] {
    AdmobManager& m = manager();
    if (!slot(m._rewardedAd, index))
      m.RequestAndLoadRewardedAd(index);
    else if (!slot(m._rewardedIntertitialAd, index))
      m.RequestAndLoadRewarded_InterstitalAd(index);
  });
  for (float remaining = static_cast<float>(_LoadingAdStuff._CountdownTime); remaining > 0; remaining -= 1) {
    show_remaining(remaining);
    co_await wait_realtime(1.0);
    AdmobManager* m = _admobManager.get();
    if (show_when_loaded && m && (slot(m->_rewardedAd, index) || slot(m->_rewardedIntertitialAd, index))) break;
  }
  close_countdown();
  ShowRewardedAd(index, std::move(reward), std::move(failure));
}

}  // namespace br
