// The three full-screen formats as rows: interstitial, rewarded, rewarded interstitial. The
// texts are the ad manager's log lines and analytics labels, exactly as they are written.
// Depends on full_screen_format.h.
#include "game/ads/full_screen_format.h"

namespace br {

namespace {

// Adapts one typed network call to the common signature. The member pointer is a template
// argument, so each instance is an ordinary function that fits the row's load pointer, which a
// capturing lambda could not. The typed ad converts to the base pointer when done is called; an
// error or a null ad passes through for load_full_screen to judge.
template <class Ad,
          void (sdk::AdNetwork::*network_load)(const std::string&, const sdk::AdRequest&, sdk::LoadCallback<Ad>)>
void load_with(sdk::AdNetwork& net, const std::string& id, FullScreenFormat::Loaded done) {
  (net.*network_load)(
      id, sdk::AdRequest{},
      [done = std::move(done)](std::shared_ptr<Ad> ad, std::optional<sdk::LoadAdError> e) { done(ad, e); });
}

// The reward callback is accepted only to match the row's signature and is dropped unnamed.
template <class Ad>
void show_plain(sdk::FullScreenAd& ad, std::function<void(sdk::Reward)>) {
  // The cast is unchecked. It holds because load_full_screen fills a slot only through the same
  // row's load, so load, show and ads in one row must all stand for the same ad type.
  static_cast<Ad&>(ad).show();
}

// Hands the callback on to the ad, under the same cast rule as show_plain.
template <class Ad>
void show_rewarding(sdk::FullScreenAd& ad, std::function<void(sdk::Reward)> on_reward) {
  static_cast<Ad&>(ad).show(std::move(on_reward));
}

}  // namespace

// Loading with no unit is silent here, while show and destroy still report it. Every text that
// carries an index names the unit: index 1 paid 2500 micros in USD gives "Interstitial ad  1 paid
// 2500 USD.", with two spaces before the index. Entries must keep the order of the struct's
// fields, as designated initialisers require; a field left out keeps its default, so no opening
// line is logged.
const FullScreenFormat kInterstitialFormat{
    .load = load_with<sdk::InterstitialAd, &sdk::AdNetwork::load_interstitial>,
    .show = show_plain<sdk::InterstitialAd>,
    .ids = &AdManager::interstitial_ids,
    .ads = &AdManager::interstitial_ads,
    .units = &AdManager::interstitial_units,
    .load_operation = "RequestAndLoadInterstitialAd",
    .units_missing = "_InterstitialAdUnit is Null",
    .load_reports_missing = false,
    .load_out_of_range = "_interstitialAd {i} is Out of bound",
    .load_error = "Interstitial ad {i} failed to load an ad with error : {error}",
    .load_empty = "Unexpected error: Interstitial ad  {i} load event fired with null ad and null error.",
    .show_out_of_range = "Interstitial Ad {i} is Out of bound",
    .show_out_of_range_bare = "Interstitial Ad {i} is Out of bound",
    .not_ready = "Interstitial ad {i} is not ready yet.",
    .paid_line = "Interstitial ad  {i} paid {micros} {currency}.",
    .paid_label = ", Formate = Interstitial, Interstitial Ad Id = ",
    .paid_line_first = false,
    .closed = "Interstitial ad {i} full screen content closed. ",
    .show_failed = "Interstitial ad {i} failed to open full screen content with error : {error}",
};

// Only the out-of-range load text has {i}; the other lines do not tell which unit they concern.
// With no show_out_of_range or not_ready text, a show that cannot start logs nothing of its own,
// and the caller's failure action is the direct sign of it. This row alone logs the opening of the
// ad.
const FullScreenFormat kRewardedFormat{
    .load = load_with<sdk::RewardedAd, &sdk::AdNetwork::load_rewarded>,
    .show = show_rewarding<sdk::RewardedAd>,
    .ids = &AdManager::rewarded_ids,
    .ads = &AdManager::rewarded_ads,
    .units = &AdManager::rewarded_units,
    .load_operation = "RequestAndLoadRewardedAd",
    .units_missing = "_RewardedAdUnit is Null",
    .load_reports_missing = true,
    .load_out_of_range = "Rewarded Ad {i} is Out of bound",
    .load_error = "Rewarded ad failed to load an ad with error : {error}",
    .load_empty = "Unexpected error: Rewarded load event fired with null ad and null error.",
    .paid_line = "Rewarded ad paid {micros} {currency}.",
    .paid_label = ", Formate = Rewarded video, Rewarded Ad Id = ",
    .paid_line_first = true,
    .opened = "Rewarded ad full screen content opened.",
    .closed = "Rewarded ad full screen content closed.",
    .show_failed = "Rewarded ad failed to open full screen content with error : {error}",
};

// A load out of range is silent because load_out_of_range is left null. The load error uses
// {message}, so it logs the message alone and not the error's full text form. This is the one row
// with a show record and a reward line, and the one whose two out-of-range texts differ, so the
// choice between nullopt and an action shows in its log.
const FullScreenFormat kRewardedInterstitialFormat{
    .load = load_with<sdk::RewardedInterstitialAd, &sdk::AdNetwork::load_rewarded_interstitial>,
    .show = show_rewarding<sdk::RewardedInterstitialAd>,
    .ids = &AdManager::rewarded_interstitial_ids,
    .ads = &AdManager::rewarded_interstitial_ads,
    .units = &AdManager::rewarded_interstitial_units,
    .load_operation = "RequestAndLoadRewarded_InterstitalAd",
    .units_missing = "_RewardedInterstitalAdUnit is Null",
    .load_reports_missing = true,
    .load_error = "RewardedInterstital ad failed to load with error: {message}",
    .load_empty = "RewardedInterstital ad failed to load.",
    .show_out_of_range = "Rewarded_Interstitalad is not ready yet, failed.",
    .show_out_of_range_bare = "RewardedInterstitial ad is not ready yet.",
    .reward_granted = "RewardedInterstital ad granted a reward: {amount}",
    .show_record_type = ", Ad Type = RewardedInterstitial ",
    .show_record_id = ", RewardedInterstitial Ad Id = ",
    .paid_line = "Rewarded interstitial ad paid {micros} {currency}.",
    .paid_label = ", Formate = RewardedInterstitial, RewardedInterstitial Ad Id = ",
    .paid_line_first = true,
    .closed = "Rewarded interstitial ad full screen content closed.",
    .show_failed = "Rewarded interstitial ad failed to open full screen content with error : {error}",
};

}  // namespace br
