// Panel-driven ad requests and the rewarded-view counter.
#include "game/ads/ad_panels.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/scene/registry.h"
#include "game/ads/ads_controller.h"
#include "game/state/saved_progress.h"

namespace br {

namespace {

const Registration<LoadAds> load_ads_reg("LoadAds", [](TypeBuilder<LoadAds>&) {});

const Registration<AdEventController> event_reg("AdEventController", [](TypeBuilder<AdEventController>& t) {
  using E = AdEventController;
  t.field("onEnable", &E::onEnable)
      .field("onDisable", &E::onDisable)
      .op("Show_MrectBanner_BottomLeft", &E::Show_MrectBanner_BottomLeft)
      .op("Hide_MrectBanner_BottomLeft", &E::Hide_MrectBanner_BottomLeft)
      .op("Show_SimpleBanner_Top", &E::Show_SimpleBanner_Top)
      .op("Show_SimpleBanner_TopRight", &E::Show_SimpleBanner_TopRight)
      .op("Show_SimpleBanner_TopLeft", &E::Show_SimpleBanner_TopLeft)
      .op("Hide_SimpleBanner_Top", &E::Hide_SimpleBanner_Top)
      .op("Hide_SimpleBanner_TopRight", &E::Hide_SimpleBanner_TopRight)
      .op("Hide_SimpleBanner_TopLeft", &E::Hide_SimpleBanner_TopLeft);
});

const Registration<RewardedCounter> counter_reg("RewardedCounter", [](TypeBuilder<RewardedCounter>& t) {
  using R = RewardedCounter;
  t.field("_CountKey", &R::_CountKey)
      .field("_WatchedCountText", &R::_WatchedCountText)
      .field("_TotalCountText", &R::_TotalCountText)
      .field("_WatchCount", &R::_WatchCount)
      .field("_TotalCount", &R::_TotalCount)
      .field("_RewardSound", &R::_RewardSound)
      .field("_CounterSound", &R::_CounterSound)
      .field("_OnRewarded", &R::_OnRewarded)
      .field("_aS", &R::_aS)
      .op("Rewarded", &R::Rewarded)
      .op("ShowRewarded", &R::ShowRewarded)
      .op("Destroyit", &R::Destroyit);
});

void raise(const std::vector<BoundCall>& event, const Component& caller) {
  for (const auto& call : event) call.run(caller);
}

void play_once(AudioSource& source, const std::string& clip) {
  source.clip = clip;
  source.volume = 1;
  source.play();
}

}  // namespace

// ---- LoadAds -------------------------------------------------------------------------------

// A panel opens and closes the same without the boot scene's services.
void LoadAds::on_enable() {
  if (auto* ads = AdsController::Instance.get()) {
    ads->ShowInterstitialAd_Loading_Admob();
    ads->ShowBanner_MrectBottomLeft();
  }
}

void LoadAds::on_disable() {
  if (auto* ads = AdsController::Instance.get()) ads->HideBanner_MrectBottomLeft();
}

// ---- AdEventController ---------------------------------------------------------------------

void AdEventController::on_enable() { raise(onEnable, *this); }
void AdEventController::on_disable() { raise(onDisable, *this); }

void AdEventController::Show_MrectBanner_BottomLeft() {
  if (auto* ads = AdsController::Instance.get()) ads->ShowBanner_Admob(2);
  Log::info("Show_MrectBanner_BottomLeft");
}

void AdEventController::Hide_MrectBanner_BottomLeft() {
  if (auto* ads = AdsController::Instance.get()) ads->HideBanner_Admob(2);
  Log::info("Hide_MrectBanner_BottomLeft");
}

void AdEventController::Show_SimpleBanner_Top() { Log::info("Show_SimpleBanner_Top"); }
void AdEventController::Show_SimpleBanner_TopRight() { Log::info("Show_SimpleBanner_TopRight"); }
void AdEventController::Show_SimpleBanner_TopLeft() { Log::info("Show_SimpleBanner_TopLeft"); }
void AdEventController::Hide_SimpleBanner_Top() { Log::info("Hide_SimpleBanner_Top"); }
void AdEventController::Hide_SimpleBanner_TopRight() { Log::info("Hide_SimpleBanner_TopRight"); }
void AdEventController::Hide_SimpleBanner_TopLeft() { Log::info("Hide_SimpleBanner_TopLeft"); }

// ---- RewardedCounter -----------------------------------------------------------------------

void RewardedCounter::on_enable() {
  if (!_aS) _aS = object().get_component<AudioSource>();
  _WatchCount = settings(*this).get_int(_CountKey, 0);
  show_counts();
  if (_WatchCount >= _TotalCount) object().set_active(false);
}

void RewardedCounter::show_counts() {
  _WatchedCountText->text = std::to_string(_WatchCount);
  _TotalCountText->text = std::to_string(_TotalCount);
}

void RewardedCounter::Rewarded() {
  Store& store = settings(*this);
  ++_WatchCount;
  store.set_int(_CountKey, _WatchCount);
  store.save();
  _WatchedCountText->text = std::to_string(_WatchCount);
  if (_WatchCount < _TotalCount) {
    if (AudioSource* source = _aS.get())
      play_once(*source, _CounterSound);
    else
      Log::error("AudioSource  is Empty");
    return;
  }
  if (AudioSource* source = _aS.get()) play_once(*source, _RewardSound);
  raise(_OnRewarded, *this);
}

void RewardedCounter::Destroyit() { object().set_active(false); }

}  // namespace br
