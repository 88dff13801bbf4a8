// Interstitial, rewarded and rewarded-interstitial operations of the ad manager: the one-by-one
// unit loading after initialisation, loads, shows, reloads after a close or a failed show, and
// destroys. One implementation serves the three formats; a FullScreenFormat row says what
// differs (network calls, tables, log texts). Each format keeps at most one ad per unit index.
#include <fmt/args.h>
#include <fmt/format.h>

#include <sstream>
#include <string>

#include "game/ads/ad_manager.h"
#include "game/ads/ad_support.h"

namespace br {

// What tells one full-screen format from another. Texts are fmt patterns over {i} (the unit
// index), {error} (the error's text form), {message} (its message), {micros} and {currency}
// (a paid value); nullptr means no line.
struct FullScreenFormat {
  using Loaded = std::function<void(std::shared_ptr<sdk::FullScreenAd>, std::optional<sdk::LoadAdError>)>;
  void (*load)(sdk::AdNetwork&, const std::string& id, Loaded done);
  void (*show)(sdk::FullScreenAd&, std::function<void(sdk::Reward)> on_reward);

  std::vector<std::string> AdManager::*ids;
  AdManager::FullScreenAds AdManager::*ads;
  std::vector<AdManager::UnitIds> AdManager::*units;

  const char* load_operation;
  const char* units_missing;          // show, destroy, and load where `load_reports_missing`
  bool load_reports_missing;
  const char* load_out_of_range;
  const char* load_error;
  const char* load_empty;
  const char* show_out_of_range;      // after the failure action
  const char* show_out_of_range_bare; // the same, for the variant without a failure action
  const char* not_ready;              // after the reload
  const char* reward_granted;         // after the reward, in the variant without a failure action
  const char* show_record_type;       // a show record on reward: its ad type, then its id label
  const char* show_record_id;

  const char* paid_line;
  const char* paid_label;             // the paid record's third string, before the identifier
  bool paid_line_first;
  const char* opened;
  const char* closed;
  const char* show_failed;
};

namespace {

template <class Ad>
void load_as(sdk::AdNetwork& net, const std::string& id, FullScreenFormat::Loaded done,
             void (sdk::AdNetwork::*load)(const std::string&, const sdk::AdRequest&, sdk::LoadCallback<Ad>)) {
  (net.*load)(id, sdk::AdRequest{},
              [done = std::move(done)](std::shared_ptr<Ad> ad, std::optional<sdk::LoadAdError> e) { done(ad, e); });
}

const FullScreenFormat kInterstitial{
    [](sdk::AdNetwork& n, const std::string& id, FullScreenFormat::Loaded done) {
      load_as(n, id, std::move(done), &sdk::AdNetwork::load_interstitial);
    },
    [](sdk::FullScreenAd& ad, std::function<void(sdk::Reward)>) { static_cast<sdk::InterstitialAd&>(ad).show(); },
    &AdManager::interstitial_ids,
    &AdManager::interstitial_ads,
    &AdManager::interstitial_units,
    "RequestAndLoadInterstitialAd",
    "_InterstitialAdUnit is Null",
    false,
    "_interstitialAd {i} is Out of bound",
    "Interstitial ad {i} failed to load an ad with error : {error}",
    "Unexpected error: Interstitial ad  {i} load event fired with null ad and null error.",
    "Interstitial Ad {i} is Out of bound",
    "Interstitial Ad {i} is Out of bound",
    "Interstitial ad {i} is not ready yet.",
    nullptr,
    nullptr,
    nullptr,
    "Interstitial ad  {i} paid {micros} {currency}.",
    ", Formate = Interstitial, Interstitial Ad Id = ",
    false,
    nullptr,
    "Interstitial ad {i} full screen content closed. ",
    "Interstitial ad {i} failed to open full screen content with error : {error}"};

const FullScreenFormat kRewarded{
    [](sdk::AdNetwork& n, const std::string& id, FullScreenFormat::Loaded done) {
      load_as(n, id, std::move(done), &sdk::AdNetwork::load_rewarded);
    },
    [](sdk::FullScreenAd& ad, std::function<void(sdk::Reward)> on_reward) {
      static_cast<sdk::RewardedAd&>(ad).show(std::move(on_reward));
    },
    &AdManager::rewarded_ids,
    &AdManager::rewarded_ads,
    &AdManager::rewarded_units,
    "RequestAndLoadRewardedAd",
    "_RewardedAdUnit is Null",
    true,
    "Rewarded Ad {i} is Out of bound",
    "Rewarded ad failed to load an ad with error : {error}",
    "Unexpected error: Rewarded load event fired with null ad and null error.",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "Rewarded ad paid {micros} {currency}.",
    ", Formate = Rewarded video, Rewarded Ad Id = ",
    true,
    "Rewarded ad full screen content opened.",
    "Rewarded ad full screen content closed.",
    "Rewarded ad failed to open full screen content with error : {error}"};

const FullScreenFormat kRewardedInterstitial{
    [](sdk::AdNetwork& n, const std::string& id, FullScreenFormat::Loaded done) {
      load_as(n, id, std::move(done), &sdk::AdNetwork::load_rewarded_interstitial);
    },
    [](sdk::FullScreenAd& ad, std::function<void(sdk::Reward)> on_reward) {
      static_cast<sdk::RewardedInterstitialAd&>(ad).show(std::move(on_reward));
    },
    &AdManager::rewarded_interstitial_ids,
    &AdManager::rewarded_interstitial_ads,
    &AdManager::rewarded_interstitial_units,
    "RequestAndLoadRewarded_InterstitalAd",
    "_RewardedInterstitalAdUnit is Null",
    true,
    nullptr,
    "RewardedInterstital ad failed to load with error: {message}",
    "RewardedInterstital ad failed to load.",
    "Rewarded_Interstitalad is not ready yet, failed.",
    "RewardedInterstitial ad is not ready yet.",
    nullptr,
    "RewardedInterstital ad granted a reward: {amount}",
    ", Ad Type = RewardedInterstitial ",
    ", RewardedInterstitial Ad Id = ",
    "Rewarded interstitial ad paid {micros} {currency}.",
    ", Formate = RewardedInterstitial, RewardedInterstitial Ad Id = ",
    true,
    nullptr,
    "Rewarded interstitial ad full screen content closed.",
    "Rewarded interstitial ad failed to open full screen content with error : {error}"};

bool in_range(int index, std::size_t size) { return index >= 0 && index < static_cast<int>(size); }

void call(const AdManager::Action& a) {
  if (a) a();
}

// The line `pattern` with its placeholders filled; unused ones are ignored.
using Named = std::initializer_list<std::pair<const char*, std::string>>;
std::string text(const char* pattern, int index, Named more = {}) {
  fmt::dynamic_format_arg_store<fmt::format_context> args;
  args.push_back(fmt::arg("i", index));
  for (const auto& [name, value] : more) args.push_back(fmt::arg(name, value));
  return fmt::vformat(pattern, args);
}

std::string error_text(const char* pattern, int index, const sdk::AdError& e) {
  return text(pattern, index, {{"error", sdk::to_string(e)}, {"message", e.message}});
}

}  // namespace

Sequence AdManager::load_units_one_by_one() {
  for (const FullScreenFormat* f : {&kInterstitial, &kRewarded, &kRewardedInterstitial}) {
    if (f != &kInterstitial) co_await wait(2.0);
    for (int i = 0; i < static_cast<int>((this->*f->units).size()); ++i) {
      load_full_screen(*f, i);
      co_await wait(2.0);
    }
  }
  co_await next_frame();
}

// ---- one implementation ----------------------------------------------------------------------

void AdManager::load_full_screen(const FullScreenFormat& f, int index) {
  if (low_ram) return log("LowRAM");
  if ((this->*f.units).empty()) {
    if (f.load_reports_missing) log(f.units_missing);
    return;
  }
  if (!in_range(index, (this->*f.ids).size())) {
    if (f.load_out_of_range) log(text(f.load_out_of_range, index));
    return;
  }
  if (auto& old = at(this->*f.ads, index)) {
    old->destroy();
    old.reset();
  }
  f.load(network(), at(this->*f.ids, index),
         ads::bound(this, f.load_operation,
                    [this, &f, index](std::shared_ptr<sdk::FullScreenAd> ad, std::optional<sdk::LoadAdError> error) {
                      if (error) return log(error_text(f.load_error, index, *error));
                      if (!ad) return log(text(f.load_empty, index));
                      at(this->*f.ads, index) = ad;
                      subscribe_full_screen(f, index, *ad);
                    }));
}

void AdManager::subscribe_full_screen(const FullScreenFormat& f, int index, sdk::FullScreenAd& ad) {
  ad.paid.subscribe(ads::bound(this, "OnAdPaid", [this, &f, index](const sdk::AdValue& v) {
    const std::string line =
        text(f.paid_line, index, {{"micros", std::to_string(v.value_micros)}, {"currency", v.currency_code}});
    if (f.paid_line_first) log(line);
    paid_record(v, f.paid_label + at(this->*f.ids, index));
    if (!f.paid_line_first) log(line);
  }));
  if (f.opened) log_on(ad.full_screen_opened, "OnAdFullScreenContentOpened", text(f.opened, index));
  ad.full_screen_closed.subscribe(ads::bound(this, "OnAdFullScreenContentClosed", [this, &f, index] {
    load_full_screen(f, index);
    log(text(f.closed, index));
  }));
  ad.full_screen_failed.subscribe(
      ads::bound(this, "OnAdFullScreenContentFailed", [this, &f, index](const sdk::AdError& e) {
        load_full_screen(f, index);
        log(error_text(f.show_failed, index, e));
      }));
}

void AdManager::show_full_screen(const FullScreenFormat& f, int index, Action reward, std::optional<Action> failure) {
  if (low_ram) return log("LowRAM");
  if ((this->*f.units).empty()) return log(f.units_missing);
  if (!in_range(index, (this->*f.ads).size())) {
    if (failure) call(*failure);
    if (const char* line = failure ? f.show_out_of_range : f.show_out_of_range_bare) log(text(line, index));
    return;
  }
  const auto& ad = at(this->*f.ads, index);
  if (!ad || !ad->can_show_ad()) {
    if (failure) call(*failure);
    load_full_screen(f, index);
    if (f.not_ready) log(text(f.not_ready, index));
    return;
  }
  const bool report_amount = !failure && f.reward_granted;
  f.show(*ad, ads::bound(this, "OnUserEarnedReward", [this, &f, index, reward, report_amount](sdk::Reward r) {
    call(reward);
    if (f.show_record_type) show_record(f.show_record_type, f.show_record_id + at(this->*f.ids, index));
    if (!report_amount) return;
    std::ostringstream amount;
    amount << r.amount;
    log(text(f.reward_granted, index, {{"amount", amount.str()}}));
  }));
}

void AdManager::destroy_full_screen(const FullScreenFormat& f, int index) {
  if (low_ram) return log("LowRAM");
  if ((this->*f.units).empty()) return log(f.units_missing);
  auto& ads = this->*f.ads;
  if (!in_range(index, ads.size())) return;
  if (auto& ad = at(ads, index)) {
    ad->destroy();
    ad.reset();
  }
}

// ---- the formats -----------------------------------------------------------------------------

void AdManager::load_interstitial(int index) { load_full_screen(kInterstitial, index); }
void AdManager::show_interstitial(int index) { show_full_screen(kInterstitial, index, nullptr, Action{}); }
void AdManager::destroy_interstitial(int index) { destroy_full_screen(kInterstitial, index); }

void AdManager::load_rewarded(int index) { load_full_screen(kRewarded, index); }
void AdManager::show_rewarded(int index, RewardActions actions) {
  show_full_screen(kRewarded, index, std::move(actions.reward), std::move(actions.failure));
}
void AdManager::destroy_rewarded(int index) { destroy_full_screen(kRewarded, index); }

void AdManager::load_rewarded_interstitial(int index) { load_full_screen(kRewardedInterstitial, index); }
void AdManager::show_rewarded_interstitial(int index, Action reward) {
  show_full_screen(kRewardedInterstitial, index, std::move(reward), std::nullopt);
}
void AdManager::show_rewarded_interstitial(int index, RewardActions actions) {
  show_full_screen(kRewardedInterstitial, index, std::move(actions.reward), std::move(actions.failure));
}
void AdManager::destroy_rewarded_interstitial(int index) { destroy_full_screen(kRewardedInterstitial, index); }

}  // namespace br
