// Interstitial, rewarded and rewarded-interstitial operations of the ad manager: the one-by-one
// unit loading after initialisation, loads, shows, reloads after a close or a failed show, and
// destroys. One implementation serves the three formats; their rows (full_screen_formats.cpp)
// say what differs. Each format keeps at most one ad per unit index.
#include <fmt/args.h>
#include <fmt/format.h>

#include <sstream>
#include <string>

#include "game/ads/ad_manager.h"
#include "game/ads/ad_support.h"
#include "game/ads/full_screen_format.h"

namespace br {

namespace {

// The size is cast to int so that the comparison stays signed; a negative index fails the first
// test. With three entries, 0 to 2 pass while -1 and 3 fail, and an empty table accepts no index.
bool in_range(int index, std::size_t size) { return index >= 0 && index < static_cast<int>(size); }

// An empty action means nothing to do, so callers may pass nullptr or Action{} without testing
// first.
void call(const AdManager::Action& a) {
  if (a) a();
}

// The line `pattern` with its placeholders filled; unused ones are ignored.
using Named = std::initializer_list<std::pair<const char*, std::string>>;
// The pattern may use only {i} and the names given in more, because fmt throws on a placeholder
// without an argument. "Interstitial ad {i} is not ready yet." with index 2 gives "Interstitial ad
// 2 is not ready yet."
std::string text(const char* pattern, int index, Named more = {}) {
  fmt::dynamic_format_arg_store<fmt::format_context> args;
  args.push_back(fmt::arg("i", index));
  for (const auto& [name, value] : more) args.push_back(fmt::arg(name, value));
  return fmt::vformat(pattern, args);
}

// Offers both forms of the error, so a row picks one by its placeholder alone.
std::string error_text(const char* pattern, int index, const sdk::AdError& e) {
  return text(pattern, index, {{"error", sdk::to_string(e)}, {"message", e.message}});
}

}  // namespace

// Starts loads two seconds apart without waiting for their results. With two interstitial units
// and one rewarded unit, the loads start at 0, 2 and 6 seconds: each load is followed by one wait
// and each later format adds another.
Sequence AdManager::load_units_one_by_one() {
  for (const FullScreenFormat* f : {&kInterstitialFormat, &kRewardedFormat, &kRewardedInterstitialFormat}) {
    // This extra gap passes even when a format has no units.
    if (f != &kInterstitialFormat) co_await wait(2.0);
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
  // The limit is the identifier table, whereas show and destroy test the ad table. The same index
  // is used on both below, so the two must run in parallel.
  if (!in_range(index, (this->*f.ids).size())) {
    if (f.load_out_of_range) log(text(f.load_out_of_range, index));
    return;
  }
  // The old ad goes before the request starts, so the slot stays empty until the load succeeds. A
  // show in between takes the not-ready branch.
  if (auto& old = at(this->*f.ads, index)) {
    old->destroy();
    old.reset();
  }
  // The callback keeps f by reference, which holds because the rows are constants at namespace
  // scope. A row built on the stack would not outlive the request.
  f.load(network(), at(this->*f.ids, index),
         ads::bound(this, f.load_operation,
                    [this, &f, index](std::shared_ptr<sdk::FullScreenAd> ad, std::optional<sdk::LoadAdError> error) {
                      // Either failure leaves the slot empty and starts no retry; the next show
                      // request does that.
                      if (error) return log(error_text(f.load_error, index, *error));
                      if (!ad) return log(text(f.load_empty, index));
                      at(this->*f.ads, index) = ad;
                      // Subscriptions belong to one ad object, so every newly loaded ad needs them
                      // again.
                      subscribe_full_screen(f, index, *ad);
                    }));
}

void AdManager::subscribe_full_screen(const FullScreenFormat& f, int index, sdk::FullScreenAd& ad) {
  ad.paid.subscribe(ads::bound(this, "OnAdPaid", [this, &f, index](const sdk::AdValue& v) {
    const std::string line =
        text(f.paid_line, index, {{"micros", std::to_string(v.value_micros)}, {"currency", v.currency_code}});
    if (f.paid_line_first) log(line);
    // The label and the unit identifier form one string, so the label must end with its own
    // separator.
    paid_record(v, f.paid_label + at(this->*f.ids, index));
    if (!f.paid_line_first) log(line);
  }));
  if (f.opened) log_on(ad.full_screen_opened, "OnAdFullScreenContentOpened", text(f.opened, index));
  // Closing starts the next load, which refills the slot without a request from the caller.
  ad.full_screen_closed.subscribe(ads::bound(this, "OnAdFullScreenContentClosed", [this, &f, index] {
    load_full_screen(f, index);
    log(text(f.closed, index));
  }));
  // A show that fails after it began reloads in the same way. The caller's failure action is not
  // run here; show_full_screen runs it only when no show can start.
  ad.full_screen_failed.subscribe(
      ads::bound(this, "OnAdFullScreenContentFailed", [this, &f, index](const sdk::AdError& e) {
        load_full_screen(f, index);
        log(error_text(f.show_failed, index, e));
      }));
}

// An absent failure and an empty one differ: nullopt picks the bare texts and the reward amount
// line, while Action{} picks the other texts and merely runs nothing.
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
    // The failure action runs before the reload and the log line, so it still sees the slot as
    // this request found it.
    if (failure) call(*failure);
    load_full_screen(f, index);
    if (f.not_ready) log(text(f.not_ready, index));
    return;
  }
  // Settled before the show because the reward callback does not capture failure.
  const bool report_amount = !failure && f.reward_granted;
  // Interstitials discard this callback in show_plain, so their reward action never runs.
  f.show(*ad, ads::bound(this, "OnUserEarnedReward", [this, &f, index, reward, report_amount](sdk::Reward r) {
    call(reward);
    if (f.show_record_type) show_record(f.show_record_type, f.show_record_id + at(this->*f.ids, index));
    if (!report_amount) return;
    // A stream writes a whole amount as "10", where std::to_string on a floating value would give
    // "10.000000".
    std::ostringstream amount;
    amount << r.amount;
    log(text(f.reward_granted, index, {{"amount", amount.str()}}));
  }));
}

// No new load follows, so the slot stays empty until a load or show request. An index out of range
// is ignored without a log line.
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

void AdManager::load_interstitial(int index) { load_full_screen(kInterstitialFormat, index); }
void AdManager::show_interstitial(int index) { show_full_screen(kInterstitialFormat, index, nullptr, Action{}); }
void AdManager::destroy_interstitial(int index) { destroy_full_screen(kInterstitialFormat, index); }

void AdManager::load_rewarded(int index) { load_full_screen(kRewardedFormat, index); }
void AdManager::show_rewarded(int index, RewardActions actions) {
  show_full_screen(kRewardedFormat, index, std::move(actions.reward), std::move(actions.failure));
}
void AdManager::destroy_rewarded(int index) { destroy_full_screen(kRewardedFormat, index); }

void AdManager::load_rewarded_interstitial(int index) { load_full_screen(kRewardedInterstitialFormat, index); }
void AdManager::show_rewarded_interstitial(int index, Action reward) {
  // With nullopt, a reward of 5 logs "RewardedInterstital ad granted a reward: 5".
  show_full_screen(kRewardedInterstitialFormat, index, std::move(reward), std::nullopt);
}
void AdManager::show_rewarded_interstitial(int index, RewardActions actions) {
  show_full_screen(kRewardedInterstitialFormat, index, std::move(actions.reward), std::move(actions.failure));
}
void AdManager::destroy_rewarded_interstitial(int index) { destroy_full_screen(kRewardedInterstitialFormat, index); }

}  // namespace br
