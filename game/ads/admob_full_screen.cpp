// Interstitial, rewarded and rewarded-interstitial operations of the ad manager: the one-by-one
// unit loading after initialisation, loads, shows, reloads after a close or a failed show, and
// destroys. Each format keeps at most one loaded ad per unit index.
#include <sstream>
#include <string>

#include "game/ads/ad_support.h"
#include "game/ads/admob_manager.h"
#include "game/ads/firebase_analytics.h"

namespace br {

namespace {
std::string paid_text(const std::string& prefix, const sdk::AdValue& v) {
  return prefix + std::to_string(v.value_micros) + " " + v.currency_code + ".";
}
bool in_range(int index, std::size_t size) { return index >= 0 && index < static_cast<int>(size); }

// Destroys and forgets the ad in one slot of a format's table; an index outside it does nothing.
template <class Ads>
void destroy_slot(Ads& ads, int index) {
  if (!in_range(index, ads.size())) return;
  if (auto& ad = at(ads, index)) {
    ad->destroy();
    ad.reset();
  }
}

void call(const AdmobManager::Action& a) {
  if (a) a();
}
}  // namespace

Sequence AdmobManager::InitiliazeAdUnits() {
  for (int i = 0; i < static_cast<int>(_InterstitialAdUnit.size()); ++i) {
    RequestAndLoadInterstitialAd(i);
    co_await wait(2.0);
  }
  co_await wait(2.0);
  for (int i = 0; i < static_cast<int>(_RewardedAdUnit.size()); ++i) {
    RequestAndLoadRewardedAd(i);
    co_await wait(2.0);
  }
  co_await wait(2.0);
  for (int i = 0; i < static_cast<int>(_RewardedInterstitalAdUnit.size()); ++i) {
    RequestAndLoadRewarded_InterstitalAd(i);
    co_await wait(2.0);
  }
  co_await next_frame();
}

// ---- interstitial ----------------------------------------------------------------------------

void AdmobManager::RequestAndLoadInterstitialAd(int index) {
  if (lowRam) return log("LowRAM");
  if (_InterstitialAdUnit.empty()) return;
  const std::string i = std::to_string(index);
  if (!in_range(index, InterstitialAdId.size())) return log("_interstitialAd " + i + " is Out of bound");
  if (auto& old = at(_interstitialAd, index)) {
    old->destroy();
    old.reset();
  }
  network().load_interstitial(
      at(InterstitialAdId, index), sdk::AdRequest{},
      ads::bound(
          this, "RequestAndLoadInterstitialAd",
          [this, index, i](std::shared_ptr<sdk::InterstitialAd> ad, std::optional<sdk::LoadAdError> error) {
            if (error)
              return log("Interstitial ad " + i + " failed to load an ad with error : " + sdk::to_string(*error));
            if (!ad)
              return log("Unexpected error: Interstitial ad  " + i + " load event fired with null ad and null error.");
            at(_interstitialAd, index) = ad;
            subscribe_interstitial(index, ad);
          }));
}

void AdmobManager::subscribe_interstitial(int index, const std::shared_ptr<sdk::InterstitialAd>& ad) {
  const std::string i = std::to_string(index);
  ad->paid.subscribe(ads::bound(this, "OnAdPaid", [this, index, i](const sdk::AdValue& v) {
    paid_record(v, ", Formate = Interstitial, Interstitial Ad Id = " + at(InterstitialAdId, index));
    log(paid_text("Interstitial ad  " + i + " paid ", v));
  }));
  ad->full_screen_closed.subscribe(ads::bound(this, "OnAdFullScreenContentClosed", [this, index, i] {
    RequestAndLoadInterstitialAd(index);
    log("Interstitial ad " + i + " full screen content closed. ");
  }));
  ad->full_screen_failed.subscribe(
      ads::bound(this, "OnAdFullScreenContentFailed", [this, index, i](const sdk::AdError& e) {
        RequestAndLoadInterstitialAd(index);
        log("Interstitial ad " + i + " failed to open full screen content with error : " + sdk::to_string(e));
      }));
}

void AdmobManager::ShowInterstitialAd(int index) {
  if (lowRam) return log("LowRAM");
  if (_InterstitialAdUnit.empty()) return log("_InterstitialAdUnit is Null");
  const std::string i = std::to_string(index);
  if (!in_range(index, _interstitialAd.size())) return log("Interstitial Ad " + i + " is Out of bound");
  if (const auto& ad = at(_interstitialAd, index); ad && ad->can_show_ad()) return ad->show();
  RequestAndLoadInterstitialAd(index);
  log("Interstitial ad " + i + " is not ready yet.");
}

void AdmobManager::DestroyInterstitialAd(int index) {
  if (lowRam) return log("LowRAM");
  if (_InterstitialAdUnit.empty()) return log("_InterstitialAdUnit is Null");
  destroy_slot(_interstitialAd, index);
}

// ---- rewarded --------------------------------------------------------------------------------

void AdmobManager::RequestAndLoadRewardedAd(int index) {
  if (lowRam) return log("LowRAM");
  if (_RewardedAdUnit.empty()) return log("_RewardedAdUnit is Null");
  if (!in_range(index, RewardedAdId.size())) return log("Rewarded Ad " + std::to_string(index) + " is Out of bound");
  if (auto& old = at(_rewardedAd, index)) {
    old->destroy();
    old.reset();
  }
  network().load_rewarded(
      at(RewardedAdId, index), sdk::AdRequest{},
      ads::bound(this, "RequestAndLoadRewardedAd",
                 [this, index](std::shared_ptr<sdk::RewardedAd> ad, std::optional<sdk::LoadAdError> error) {
                   if (error) return log("Rewarded ad failed to load an ad with error : " + sdk::to_string(*error));
                   if (!ad) return log("Unexpected error: Rewarded load event fired with null ad and null error.");
                   at(_rewardedAd, index) = ad;
                   subscribe_rewarded(index, ad);
                 }));
}

void AdmobManager::subscribe_rewarded(int index, const std::shared_ptr<sdk::RewardedAd>& ad) {
  ad->paid.subscribe(ads::bound(this, "OnAdPaid", [this, index](const sdk::AdValue& v) {
    log(paid_text("Rewarded ad paid ", v));
    paid_record(v, ", Formate = Rewarded video, Rewarded Ad Id = " + at(RewardedAdId, index));
  }));
  ad->full_screen_opened.subscribe(
      ads::bound(this, "OnAdFullScreenContentOpened", [this] { log("Rewarded ad full screen content opened."); }));
  ad->full_screen_closed.subscribe(ads::bound(this, "OnAdFullScreenContentClosed", [this, index] {
    RequestAndLoadRewardedAd(index);
    log("Rewarded ad full screen content closed.");
  }));
  ad->full_screen_failed.subscribe(
      ads::bound(this, "OnAdFullScreenContentFailed", [this, index](const sdk::AdError& e) {
        RequestAndLoadRewardedAd(index);
        log("Rewarded ad failed to open full screen content with error : " + sdk::to_string(e));
      }));
}

void AdmobManager::ShowRewardedAd(int index, Action reward, Action failure) {
  if (lowRam) return log("LowRAM");
  if (_RewardedAdUnit.empty()) return log("_RewardedAdUnit is Null");
  if (!in_range(index, _rewardedAd.size())) return call(failure);
  if (const auto& ad = at(_rewardedAd, index); ad && ad->can_show_ad()) {
    ad->show(ads::bound(this, "OnUserEarnedReward", [reward](sdk::Reward) { call(reward); }));
    return;
  }
  call(failure);
  RequestAndLoadRewardedAd(index);
}

void AdmobManager::DestroyRewardedlAd(int index) {
  if (lowRam) return log("LowRAM");
  if (_RewardedAdUnit.empty()) return log("_RewardedAdUnit is Null");
  destroy_slot(_rewardedAd, index);
}

// ---- rewarded interstitial -------------------------------------------------------------------

void AdmobManager::RequestAndLoadRewarded_InterstitalAd(int index) {
  if (lowRam) return log("LowRAM");
  if (_RewardedInterstitalAdUnit.empty()) return log("_RewardedInterstitalAdUnit is Null");
  if (!in_range(index, RewardedInterstitialAdId.size())) return;
  if (auto& old = at(_rewardedIntertitialAd, index)) {
    old->destroy();
    old.reset();
  }
  network().load_rewarded_interstitial(
      at(RewardedInterstitialAdId, index), sdk::AdRequest{},
      ads::bound(this, "RequestAndLoadRewarded_InterstitalAd",
                 [this, index](std::shared_ptr<sdk::RewardedInterstitialAd> ad, std::optional<sdk::LoadAdError> error) {
                   if (error) return log("RewardedInterstital ad failed to load with error: " + error->message);
                   if (!ad) return log("RewardedInterstital ad failed to load.");
                   at(_rewardedIntertitialAd, index) = ad;
                   subscribe_rewarded_interstitial(index, ad);
                 }));
}

void AdmobManager::subscribe_rewarded_interstitial(int index, const std::shared_ptr<sdk::RewardedInterstitialAd>& ad) {
  ad->paid.subscribe(ads::bound(this, "OnAdPaid", [this, index](const sdk::AdValue& v) {
    log(paid_text("Rewarded interstitial ad paid ", v));
    paid_record(
        v, ", Formate = RewardedInterstitial, RewardedInterstitial Ad Id = " + at(RewardedInterstitialAdId, index));
  }));
  ad->full_screen_closed.subscribe(ads::bound(this, "OnAdFullScreenContentClosed", [this, index] {
    RequestAndLoadRewarded_InterstitalAd(index);
    log("Rewarded interstitial ad full screen content closed.");
  }));
  ad->full_screen_failed.subscribe(
      ads::bound(this, "OnAdFullScreenContentFailed", [this, index](const sdk::AdError& e) {
        RequestAndLoadRewarded_InterstitalAd(index);
        log("Rewarded interstitial ad failed to open full screen content with error : " + sdk::to_string(e));
      }));
}

void AdmobManager::ShowRewarded_InterstitalAd(int index, Action reward) {
  if (lowRam) return log("LowRAM");
  if (_RewardedInterstitalAdUnit.empty()) return log("_RewardedInterstitalAdUnit is Null");
  if (!in_range(index, _rewardedIntertitialAd.size())) return log("RewardedInterstitial ad is not ready yet.");
  const auto& ad = at(_rewardedIntertitialAd, index);
  if (!ad || !ad->can_show_ad()) return RequestAndLoadRewarded_InterstitalAd(index);
  ad->show(ads::bound(this, "OnUserEarnedReward", [this, index, reward](sdk::Reward r) {
    call(reward);
    if (auto* handler = FirebaseAnalyticsHandler::Instance.get())
      handler->LogFirebaseEvent("Ad Action = Show", ", Ad Type = RewardedInterstitial ",
                                ", RewardedInterstitial Ad Id = " + at(RewardedInterstitialAdId, index));
    std::ostringstream amount;
    amount << r.amount;
    log("RewardedInterstital ad granted a reward: " + amount.str());
  }));
}

void AdmobManager::ShowRewarded_InterstitalAd(int index, Action reward, Action failure) {
  if (lowRam) return log("LowRAM");
  if (_RewardedInterstitalAdUnit.empty()) return log("_RewardedInterstitalAdUnit is Null");
  if (!in_range(index, _rewardedIntertitialAd.size())) {
    call(failure);
    RequestAndLoadRewarded_InterstitalAd(index);
    return log("Rewarded_Interstitalad is not ready yet, failed.");
  }
  const auto& ad = at(_rewardedIntertitialAd, index);
  if (!ad || !ad->can_show_ad()) {
    call(failure);
    return RequestAndLoadRewarded_InterstitalAd(index);
  }
  ad->show(ads::bound(this, "OnUserEarnedReward", [this, index, reward](sdk::Reward) {
    call(reward);
    if (auto* handler = FirebaseAnalyticsHandler::Instance.get())
      handler->LogFirebaseEvent("Ad Action = Show", ", Ad Type = RewardedInterstitial ",
                                ", RewardedInterstitial Ad Id = " + at(RewardedInterstitialAdId, index));
  }));
}

void AdmobManager::DestroyRewarded_InterstitalAd(int index) {
  if (lowRam) return log("LowRAM");
  if (_RewardedInterstitalAdUnit.empty()) return log("_RewardedInterstitalAdUnit is Null");
  destroy_slot(_rewardedIntertitialAd, index);
}

}  // namespace br
