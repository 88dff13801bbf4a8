// The simulated network's behaviour: load outcomes, latencies, showing and closing, paid
// values. Every outcome reaches the game through the main-thread queue, never at once.
#include "sdk/ads/ad_network.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace br::sdk {

using nlohmann::json;

namespace {

// Simulates an ad network on top of a main-thread queue: loads are posted with a latency, judged
// by load_outcome, and answered with an ad or an error. One full-screen ad at a time occupies
// showing_, from present until close_shown or the ad's own destroy, while banners load and count
// their impressions by themselves. The network lists its ads through weak pointers, so the game
// owns them; only the ad on screen is also held here. Queued work carries a weak copy of life_ and
// does nothing once the network is gone.
const char* const kTestUnits[] = {
    "ca-app-pub-3940256099942544/6300978111",  // banner
    "ca-app-pub-3940256099942544/1033173712",  // interstitial
    "ca-app-pub-3940256099942544/5224354917",  // rewarded
    "ca-app-pub-3940256099942544/5354046379",  // rewarded interstitial
    "ca-app-pub-3940256099942544/9257395921",  // app open
};

// The length is checked first so that the loop stays inside the string. The cast is needed because
// isdigit is undefined for negative char values.
bool digits(const std::string& s, std::size_t from, std::size_t count) {
  if (from + count > s.size()) return false;
  for (std::size_t i = from; i < from + count; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// Run before each insertion, so that ads the game has dropped do not pile up in the list.
template <class T>
void prune(std::vector<std::weak_ptr<T>>& list) {
  std::erase_if(list, [](const std::weak_ptr<T>& w) { return w.expired(); });
}

}  // namespace

const char* name(AdFormat f) {
  switch (f) {
    case AdFormat::Banner:
      return "banner";
    case AdFormat::Interstitial:
      return "interstitial";
    case AdFormat::Rewarded:
      return "rewarded";
    case AdFormat::RewardedInterstitial:
      return "rewarded_interstitial";
    case AdFormat::AppOpen:
      return "app_open";
  }
  return "?";
}

const char* name(AdPosition p) {
  switch (p) {
    case AdPosition::Top:
      return "Top";
    case AdPosition::Bottom:
      return "Bottom";
    case AdPosition::TopLeft:
      return "TopLeft";
    case AdPosition::TopRight:
      return "TopRight";
    case AdPosition::BottomLeft:
      return "BottomLeft";
    case AdPosition::BottomRight:
      return "BottomRight";
    case AdPosition::Center:
      return "Center";
  }
  return "?";
}

// Gives three forms: "adaptive(full width)" or "adaptive(320)" while the height is still open,
// "320x50 adaptive" once it is resolved, and "320x50" for a fixed size.
std::string to_string(const AdSize& s) {
  if (s.adaptive && s.height == 0)
    return "adaptive(" + std::string(s.width == AdSize::FullWidth ? "full width" : std::to_string(s.width)) + ")";
  return std::to_string(s.width) + "x" + std::to_string(s.height) + (s.adaptive ? " adaptive" : "");
}

std::string to_string(const AdError& e) {
  return "Code: " + std::to_string(e.code) + ", Message: " + e.message + ", Domain: " + e.domain;
}

std::string to_string(const ResponseInfo& r) {
  return "{ \"Response ID\": \"" + r.response_id + "\", \"Mediation Adapter Class Name\": \"" + r.adapter + "\" }";
}

// ---- network ---------------------------------------------------------------------------------

AdNetwork::AdNetwork(MainThreadQueue& queue, AppStateNotifier& app_state, AdNetworkConfig config, bool window)
    : queue_(queue), app_state_(app_state), config_(std::move(config)), window_(window) {}

// Lifts the cover if an ad is still up, so the app is not left covered after the network is gone.
AdNetwork::~AdNetwork() { cover(false); }

// The hook hears only changes, not repeated requests. The flag is set before the call, so a hook
// that asks for the same state again returns at once.
void AdNetwork::cover(bool on) {
  if (on == covering_) return;
  covering_ = on;
  if (cover_hook_) cover_hook_(on);
}

double AdNetwork::shown_for() const { return showing_ ? queue_.now() - shown_at_ : 0; }

// The length must be 11 + 16 + 1 + 10 = 38: the slash sits at index 27 and the last ten digits at
// 28 to 37. Testing the length first keeps the indexing within the string.
bool AdNetwork::valid_unit_id(const std::string& id) {
  const std::string prefix = "ca-app-pub-";
  return id.size() == prefix.size() + 16 + 1 + 10 && id.compare(0, prefix.size(), prefix) == 0 &&
         digits(id, prefix.size(), 16) && id[prefix.size() + 16] == '/' && digits(id, prefix.size() + 17, 10);
}

bool AdNetwork::test_unit_id(const std::string& id) {
  return std::any_of(std::begin(kTestUnits), std::end(kTestUnits), [&](const char* t) { return id == t; });
}

void AdNetwork::initialize(std::function<void(std::optional<InitializationStatus>)> done) {
  // This asks whether the optional holds a value, not what the value is: empty means never asked,
  // false pending, true complete. A second call therefore does not turn a complete network back to
  // pending.
  if (!initialized_) initialized_ = false;
  queue_.post(config_.init_latency, [this, life = std::weak_ptr<char>(life_), done = std::move(done)] {
    if (life.expired()) return;
    if (config_.init == AdNetworkConfig::InitOutcome::NoStatus) {
      // A run without a status returns the state to "never asked", unless an earlier run has
      // already completed.
      if (initialized_ != true) initialized_.reset();
      if (done) done(std::nullopt);
      return;
    }
    initialized_ = true;
    InitializationStatus status;
    status.adapters["com.google.android.gms.ads.MobileAds"] = "Ready";
    if (done) done(status);
  });
}

void AdNetwork::set_request_configuration(RequestConfiguration c) { request_configuration_ = c; }

// Called when the latency is over, so the configuration of that moment decides, not that of the
// request. The first failing check wins: a malformed ID is reported even while network errors are
// simulated. Full-screen loads pass no banner size.
std::optional<AdError> AdNetwork::load_outcome(const std::string& id, const AdSize* banner_size) const {
  if (!valid_unit_id(id))
    return AdError{1, "com.google.android.gms.ads",
                   "Invalid ad unit ID '" + id + "': expected ca-app-pub- followed by 16 digits, / and 10 digits."};
  if (banner_size && banner_size->empty())
    return AdError{1, "com.google.android.gms.ads", "Invalid ad size: the banner needs a width and a height."};
  if (config_.load_error) return AdError{2, "com.google.android.gms.ads", "Network error."};
  // Test units are filled even with fill switched off, but the load error above hits them too.
  if (!test_unit_id(id) && !config_.fill) return AdError{3, "com.google.android.gms.ads", "No fill."};
  return std::nullopt;
}

// Turns an adaptive width into a concrete size at 50 parts height to 320 width. On a 360 by 640
// screen, full width gives 360 * 50 / 320 = 56.25, so 360x56; on 800 by 360 the 125 is cut to the
// cap of 54.
AdSize AdNetwork::resolve(AdSize s) const {
  if (!s.adaptive) return s;
  int width = s.width == AdSize::FullWidth ? config_.screen_width : s.width;
  // The cap is 15 percent of the screen height, held between 50 and 90. Its floor of 50 also keeps
  // the clamp below valid, which needs a lower bound no greater than the upper: a 300 high screen
  // would otherwise give 45.
  int cap = std::max(50, std::min(90, static_cast<int>(std::lround(config_.screen_height * 0.15))));
  int height = std::clamp(static_cast<int>(std::lround(width * 50.0 / 320.0)), 50, cap);
  return {width, height, true};
}

// The size is resolved once, here, so the view keeps it if the screen size changes later. The
// caller must hold the returned pointer; the network alone does not keep the view alive.
std::shared_ptr<BannerView> AdNetwork::create_banner(const std::string& ad_unit_id, AdSize size, AdPosition position) {
  auto view = std::make_shared<BannerView>(*this, ad_unit_id, resolve(size), position, ++serial_);
  prune(banners_);
  banners_.push_back(view);
  return view;
}

template <class T>
void AdNetwork::load_full_screen(AdFormat format, const std::string& id, LoadCallback<T> done) {
  // Counted at the request, so loads that fail later are included.
  ++loads_[static_cast<int>(format)];
  queue_.post(config_.load_latency, [this, life = std::weak_ptr<char>(life_), format, id, done = std::move(done)] {
    if (life.expired()) return;
    if (auto error = load_outcome(id, nullptr)) {
      if (done) done(nullptr, *error);
      return;
    }
    auto ad = std::make_shared<T>(*this, format, id, ++serial_);
    prune(full_screen_);
    full_screen_.push_back(ad);
    // On success the callback gets the ad and no error, on failure a null ad and the error. An ad
    // the callback does not keep dies when this task ends.
    if (done) done(ad, std::nullopt);
  });
}

void AdNetwork::load_interstitial(const std::string& id, const AdRequest&, LoadCallback<InterstitialAd> done) {
  load_full_screen<InterstitialAd>(AdFormat::Interstitial, id, std::move(done));
}
void AdNetwork::load_rewarded(const std::string& id, const AdRequest&, LoadCallback<RewardedAd> done) {
  load_full_screen<RewardedAd>(AdFormat::Rewarded, id, std::move(done));
}
void AdNetwork::load_rewarded_interstitial(const std::string& id, const AdRequest&,
                                           LoadCallback<RewardedInterstitialAd> done) {
  load_full_screen<RewardedInterstitialAd>(AdFormat::RewardedInterstitial, id, std::move(done));
}
void AdNetwork::load_app_open(const std::string& id, const AdRequest&, LoadCallback<AppOpenAd> done) {
  load_full_screen<AppOpenAd>(AdFormat::AppOpen, id, std::move(done));
}

int AdNetwork::loads_started(AdFormat f) const { return loads_[static_cast<int>(f)]; }

// Puts a loaded ad on screen. A refusal is reported as a queued failure event and changes neither
// the ad nor the slot, so an ad turned away because another was showing can be presented again
// later.
void AdNetwork::present(const std::shared_ptr<FullScreenAd>& ad, std::function<void(Reward)> on_reward) {
  auto fail = [&](std::string message, int code) {
    ad->post([e = AdError{code, "com.google.android.gms.ads", std::move(message)}](FullScreenAd& a) {
      a.full_screen_failed.raise(e);
    });
  };
  if (ad->destroyed_) return fail("The ad has been destroyed.", 0);
  if (ad->shown_) return fail("The ad has already been shown.", 1);
  if (showing_) return fail("Another full screen ad is already showing.", 3);
  if (config_.show_error) return fail("Internal error: the ad could not be shown.", 0);
  // shown_ stays set after closing, which limits an ad to one showing; showing_ is cleared when it
  // leaves the screen.
  ad->shown_ = true;
  ad->showing_ = true;
  ad->on_reward_ = std::move(on_reward);
  // The slot is a strong reference, so the ad lives on while it shows even if the game drops its
  // own.
  showing_ = ad;
  shown_at_ = queue_.now();
  // Headless nothing covers the app: the ad closes itself and the game runs on.
  if (window_ && pause_on_background_) cover(true);
  AdValue value{config_.paid_micros, config_.currency};
  // The three events share one task and keep this order; being queued, they are raised after
  // present has returned.
  ad->post([value](FullScreenAd& a) {
    a.full_screen_opened.raise();
    a.impression_recorded.raise();
    a.paid.raise(value);
  });
  // With a time of zero or less, the ad stays up until it is closed or destroyed by a call.
  if (!window_ && config_.auto_close_seconds > 0)
    queue_.post(config_.auto_close_seconds, [this, life = std::weak_ptr<char>(life_), w = std::weak_ptr(ad)] {
      auto a = w.lock();
      // The timer belongs to this ad only: if it was closed early and another took the slot, the
      // newer ad must not be closed.
      if (life.expired() || !a || showing_ != a) return;
      // Left alone, a rewarded ad plays to its end and grants the reward before closing.
      earn_reward();
      close_shown();
    });
  // In the window a rewarded ad plays for its length, then grants; a close before that does not.
  if (window_ && (ad->format_ == AdFormat::Rewarded || ad->format_ == AdFormat::RewardedInterstitial))
    queue_.post(config_.reward_seconds, [this, life = std::weak_ptr<char>(life_), w = std::weak_ptr(ad)] {
      auto a = w.lock();
      if (!life.expired() && a && showing_ == a) earn_reward();
    });
}

// Grants at most once per ad. rewarded_ is set at the call rather than in the queued callback, so
// a second call before the callback runs returns false. Formats without a reward also return
// false, which lets the automatic close call it for any ad.
bool AdNetwork::earn_reward() {
  auto ad = showing_;
  if (!ad || ad->rewarded_ || (ad->format_ != AdFormat::Rewarded && ad->format_ != AdFormat::RewardedInterstitial))
    return false;
  ad->rewarded_ = true;
  ad->post([](FullScreenAd& a) {
    if (a.on_reward_) a.on_reward_(Reward{});
  });
  return true;
}

bool AdNetwork::close_shown() {
  // A copy of the pointer, because finish_showing empties the slot and the ad is still needed for
  // the event.
  auto ad = showing_;
  if (!ad) return false;
  // The slot is freed before the closed event is raised, so a handler of that event can present
  // the next ad.
  finish_showing(ad);
  ad->post([](FullScreenAd& a) { a.full_screen_closed.raise(); });
  return true;
}

void AdNetwork::finish_showing(const std::shared_ptr<FullScreenAd>& ad) {
  ad->showing_ = false;
  // An ad that does not hold the slot must not free it or lift the cover for the one that does.
  if (showing_ != ad) return;
  showing_.reset();
  cover(false);
}

// Returns strong pointers, so the views stay alive while the caller walks the list. Destroyed
// views that the game still holds are left out.
std::vector<std::shared_ptr<BannerView>> AdNetwork::banners() const {
  std::vector<std::shared_ptr<BannerView>> out;
  for (const auto& w : banners_)
    if (auto b = w.lock(); b && b->state() != BannerView::State::Destroyed) out.push_back(b);
  return out;
}

json AdNetwork::state() const {
  json j;
  j["initialized"] = initialized_ ? json(*initialized_ ? "complete" : "pending") : json("no");
  if (request_configuration_) {
    const auto& c = *request_configuration_;
    j["requestConfiguration"] = {
        {"tagForChildDirectedTreatment",
         c.tag_for_child_directed_treatment ? json(*c.tag_for_child_directed_treatment) : json(nullptr)},
        {"tagForUnderAgeOfConsent",
         c.tag_for_under_age_of_consent ? json(*c.tag_for_under_age_of_consent) : json(nullptr)},
        {"sameAppKeyEnabled", c.same_app_key_enabled}};
  } else {
    j["requestConfiguration"] = nullptr;
  }
  j["pauseOnBackground"] = pause_on_background_;
  j["mainThreadEvents"] = main_thread_events_;
  // Automatic closing is reported as 0 in a window because present starts that timer only without
  // one.
  j["switches"] = {{"fill", config_.fill},
                   {"latency", config_.load_latency},
                   {"loadError", config_.load_error},
                   {"showError", config_.show_error},
                   {"autoClose", window_ ? 0.0 : config_.auto_close_seconds}};
  json banners = json::array();
  for (const auto& b : this->banners()) banners.push_back(b->state_json());
  j["banners"] = banners;
  json ads = json::array();
  for (const auto& w : full_screen_)
    if (auto a = w.lock(); a && !a->destroyed()) ads.push_back(a->state_json());
  j["fullScreen"] = ads;
  j["shown"] = showing_ ? showing_->state_json() : json(nullptr);
  return j;
}

// ---- banner view -----------------------------------------------------------------------------

BannerView::BannerView(AdNetwork& network, std::string ad_unit_id, AdSize size, AdPosition position, int serial)
    : network_(&network),
      network_life_(network.life_),
      id_(std::move(ad_unit_id)),
      size_(size),
      position_(position),
      serial_(serial) {}

// The life token is tested before network_ is used, as that plain pointer dangles once the network
// is gone. The task holds the view weakly, so a waiting event neither keeps it alive nor reaches
// it after destroy.
void BannerView::post(std::function<void(BannerView&)> fn) {
  if (network_life_.expired()) return;
  network_->queue_.post(0, [w = weak_from_this(), fn = std::move(fn)] {
    if (auto b = w.lock(); b && b->state_ != State::Destroyed) fn(*b);
  });
}

void BannerView::load_ad(const AdRequest&) {
  if (state_ == State::Destroyed || network_life_.expired()) return;
  state_ = State::Loading;
  // Each load outdates the one before: if a second load starts while the first is pending, the
  // serial becomes 2, the first task still carries 1 and returns silently, and only the second
  // reports.
  int serial = ++load_serial_;
  ++network_->loads_[static_cast<int>(AdFormat::Banner)];
  network_->queue_.post(network_->config_.load_latency, [w = weak_from_this(), serial] {
    auto b = w.lock();
    if (!b || b->state_ == State::Destroyed || b->load_serial_ != serial || b->network_life_.expired()) return;
    if (auto error = b->network_->load_outcome(b->id_, &b->size_)) {
      b->state_ = State::Failed;
      b->load_failed.raise(*error);
      return;
    }
    // State and visibility are set before the handlers run, so a handler that hides or destroys
    // the banner has the last word. A hide made while loading does not last.
    b->state_ = State::Loaded;
    b->visible_ = true;  // a loaded banner shows itself
    b->loaded.raise();
    // The impression counts once the banner is still on screen after its handlers ran.
    b->post([](BannerView& v) {
      // load_ad does not clear impression_, so reloading the same view does not count or pay a
      // second time.
      if (!v.showing() || v.impression_) return;
      v.impression_ = true;
      v.impression_recorded.raise();
      v.paid.raise(AdValue{v.network_->config_.paid_micros, v.network_->config_.currency});
    });
  });
}

void BannerView::show() {
  if (state_ == State::Destroyed) return;
  visible_ = true;
  // Covers a banner that was hidden before its impression could count. On one that is not loaded
  // yet, only the flag changes and load_ad's own task does the counting.
  if (state_ == State::Loaded && !impression_)
    post([](BannerView& v) {
      // Tested again when the task runs, since two quick calls to show queue two tasks and only
      // the first may count.
      if (!v.showing() || v.impression_) return;
      v.impression_ = true;
      v.impression_recorded.raise();
      v.paid.raise(AdValue{v.network_->config_.paid_micros, v.network_->config_.currency});
    });
}

void BannerView::hide() {
  if (state_ != State::Destroyed) visible_ = false;
}

// Only marks the view: the pending load and queued events find the Destroyed state and drop out.
// Calling it again changes nothing.
void BannerView::destroy() {
  state_ = State::Destroyed;
  visible_ = false;
}

void BannerView::tap() {
  // Visibility counts at the tap, not when the events run, so a banner hidden right afterwards
  // still reports the click, while a destroyed one does not.
  if (!showing()) return;
  post([](BannerView& v) {
    v.clicked.raise();
    v.full_screen_opened.raise();
    v.full_screen_closed.raise();
  });
}

std::string BannerView::to_string() const {
  // Indexed by the numeric value of State, so the order must follow that enum, here and in
  // state_json.
  static const char* const states[] = {"created", "loading", "loaded", "failed", "destroyed"};
  return "BannerView#" + std::to_string(serial_) + "(" + id_ + ", " + br::sdk::to_string(size_) + ", " +
         name(position_) + ", " + states[static_cast<int>(state_)] + (visible_ ? ", visible" : ", hidden") + ")";
}

json BannerView::state_json() const {
  static const char* const states[] = {"created", "loading", "loaded", "failed", "destroyed"};
  return {{"id", id_},
          {"size", br::sdk::to_string(size_)},
          {"width", size_.width},
          {"height", size_.height},
          {"position", name(position_)},
          {"state", states[static_cast<int>(state_)]},
          {"visible", visible_},
          {"showing", showing()}};
}

// ---- full-screen ads -------------------------------------------------------------------------

FullScreenAd::FullScreenAd(AdNetwork& network, AdFormat format, std::string ad_unit_id, int serial)
    : network_(&network), network_life_(network.life_), format_(format), id_(std::move(ad_unit_id)), serial_(serial) {}

// Events reach the ad only if someone still holds it when the task runs and it has not been
// destroyed in the meantime.
void FullScreenAd::post(std::function<void(FullScreenAd&)> fn) {
  if (!alive()) return;
  network_->queue_.post(0, [w = weak_from_this(), fn = std::move(fn)] {
    if (auto a = w.lock(); a && !a->destroyed_) fn(*a);
  });
}

std::optional<ResponseInfo> FullScreenAd::response_info() const {
  if (destroyed_) return std::nullopt;
  return ResponseInfo{"sim-" + std::to_string(serial_)};
}

// shared_from_this requires that a shared pointer already owns the ad, as load_full_screen
// arranges. When alive() fails, the request is dropped without an event.
void FullScreenAd::present(std::function<void(Reward)> on_reward) {
  if (!alive()) return;
  network_->present(shared_from_this(), std::move(on_reward));
}

void FullScreenAd::destroy() {
  if (destroyed_) return;
  // A destroyed ad leaves the screen at once and raises nothing more.
  if (showing_ && alive()) network_->finish_showing(shared_from_this());
  // Set after the slot is released. Events and rewards already queued see this flag in post and
  // are skipped, and no closed event is sent, unlike in close_shown.
  destroyed_ = true;
  showing_ = false;
}

std::string FullScreenAd::to_string() const {
  return std::string(name(format_)) + "#" + std::to_string(serial_) + "(" + id_ + ")";
}

json FullScreenAd::state_json() const {
  // The order of the tests matters: an ad on screen has both shown_ and showing_ set, and a
  // destroyed one may still have shown_.
  const char* state = destroyed_ ? "destroyed" : showing_ ? "showing" : shown_ ? "shown" : "loaded";
  return {{"format", name(format_)}, {"id", id_}, {"state", state}, {"rewarded", rewarded_}};
}

}  // namespace br::sdk
