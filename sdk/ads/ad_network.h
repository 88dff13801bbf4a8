// The simulated mobile ad network: initialisation, request configuration, banner views and
// full-screen ads that load after a latency in real time, fill or fail, and raise their
// events on the main thread at a frame boundary. Switches for fill, latency and errors, and
// the player's actions on a shown ad (close, earn the reward), serve tests and the console.
// Depends on sdk/host (queue, app state) and the ad value types.
#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "sdk/ads/ad_types.h"
#include "sdk/host/app_state.h"
#include "sdk/host/main_thread.h"

namespace br::sdk {

class BannerView;
class FullScreenAd;
class InterstitialAd;
class RewardedAd;
class RewardedInterstitialAd;
class AppOpenAd;

struct AdNetworkConfig {
  enum class InitOutcome { Status, NoStatus };  // completion with or without a status object
  InitOutcome init = InitOutcome::Status;
  double init_latency = 0.5;      // real seconds until initialisation completes
  double load_latency = 1.0;      // real seconds until a load completes
  bool fill = true;               // production units fill; the published test units always do
  bool load_error = false;        // every load fails with a network error
  bool show_error = false;        // every show fails
  double auto_close_seconds = 5;  // headless: a shown full-screen ad closes itself (0: never)
  double close_delay_seconds = 2; // window: real seconds before a shown ad offers its close button
  double reward_seconds = 5;      // window: real seconds a rewarded ad plays before it grants
  std::int64_t paid_micros = 1500;
  std::string currency = "USD";
  int screen_width = 800;  // density-independent pixels, for adaptive banners
  int screen_height = 360;
};

template <class T>
using LoadCallback = std::function<void(std::shared_ptr<T>, std::optional<LoadAdError>)>;

class AdNetwork {
 public:
  // `window`: a shown ad waits for the player instead of closing itself.
  AdNetwork(MainThreadQueue& queue, AppStateNotifier& app_state, AdNetworkConfig config, bool window);
  ~AdNetwork();
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;

  // ---- what the game calls
  void initialize(std::function<void(std::optional<InitializationStatus>)> done);
  void set_request_configuration(RequestConfiguration c);
  void set_ios_app_pause_on_background(bool on) { pause_on_background_ = on; }
  void set_raise_ad_events_on_main_thread(bool on) { main_thread_events_ = on; }
  AppStateNotifier& app_state_notifier() { return app_state_; }

  std::shared_ptr<BannerView> create_banner(const std::string& ad_unit_id, AdSize size, AdPosition position);
  void load_interstitial(const std::string& ad_unit_id, const AdRequest& r, LoadCallback<InterstitialAd> done);
  void load_rewarded(const std::string& ad_unit_id, const AdRequest& r, LoadCallback<RewardedAd> done);
  void load_rewarded_interstitial(const std::string& ad_unit_id, const AdRequest& r,
                                  LoadCallback<RewardedInterstitialAd> done);
  void load_app_open(const std::string& ad_unit_id, const AdRequest& r, LoadCallback<AppOpenAd> done);

  // In the window the app goes to the background under a shown full-screen ad and comes
  // back when it closes, when the game asked for pause-on-background (the host pauses its
  // frames).
  void set_cover_hook(std::function<void(bool covered)> hook) { cover_hook_ = std::move(hook); }
  bool covering() const { return covering_; }

  // ---- switches (flags, console, tests)
  AdNetworkConfig& config() { return config_; }
  const AdNetworkConfig& config() const { return config_; }

  // ---- the player, through the window or the console
  std::shared_ptr<FullScreenAd> shown_ad() const { return showing_; }
  // Real seconds (the services' clock) since the shown ad opened; 0 when none is shown.
  double shown_for() const;
  // Closes the shown full-screen ad; false when none is shown.
  bool close_shown();
  // The player earned the shown rewarded ad's reward; false when there is nothing to earn.
  bool earn_reward();
  std::vector<std::shared_ptr<BannerView>> banners() const;

  // ---- state for the console and tests
  nlohmann::json state() const;
  std::optional<bool> initialized() const { return initialized_; }  // none: never asked
  const std::optional<RequestConfiguration>& request_configuration() const { return request_configuration_; }
  bool pause_on_background() const { return pause_on_background_; }
  bool main_thread_events() const { return main_thread_events_; }
  int loads_started(AdFormat f) const;

  // The network's unit identifier form: "ca-app-pub-" 16 digits "/" 10 digits.
  static bool valid_unit_id(const std::string& id);
  static bool test_unit_id(const std::string& id);

 private:
  friend class BannerView;
  friend class FullScreenAd;

  template <class T>
  void load_full_screen(AdFormat format, const std::string& id, LoadCallback<T> done);
  // The outcome of a load for `id`, decided when the load completes.
  std::optional<AdError> load_outcome(const std::string& id, const AdSize* banner_size) const;
  AdSize resolve(AdSize s) const;
  void present(const std::shared_ptr<FullScreenAd>& ad, std::function<void(Reward)> on_reward);
  void finish_showing(const std::shared_ptr<FullScreenAd>& ad);
  void cover(bool on);

  MainThreadQueue& queue_;
  AppStateNotifier& app_state_;
  AdNetworkConfig config_;
  bool window_;
  std::shared_ptr<char> life_ = std::make_shared<char>();
  std::optional<bool> initialized_;
  std::optional<RequestConfiguration> request_configuration_;
  bool pause_on_background_ = false;
  bool main_thread_events_ = false;
  std::vector<std::weak_ptr<BannerView>> banners_;
  std::vector<std::weak_ptr<FullScreenAd>> full_screen_;
  std::shared_ptr<FullScreenAd> showing_;
  double shown_at_ = 0;
  std::function<void(bool)> cover_hook_;
  bool covering_ = false;
  int serial_ = 0;
  int loads_[5] = {};
};

// A banner view: created hidden of content, visible at its anchor once loaded (the network
// shows a loaded banner by itself); hide and show toggle it; destroy ends it for good.
class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  enum class State { Created, Loading, Loaded, Failed, Destroyed };

  Event<> loaded;
  Event<LoadAdError> load_failed;
  Event<AdValue> paid;
  Event<> impression_recorded;
  Event<> clicked;
  Event<> full_screen_opened;
  Event<> full_screen_closed;

  BannerView(AdNetwork& network, std::string ad_unit_id, AdSize size, AdPosition position, int serial);

  void load_ad(const AdRequest& r);
  void show();
  void hide();
  void destroy();
  // The player taps the banner (window): click, the landing page opens and closes.
  void tap();

  std::string to_string() const;
  State state() const { return state_; }
  bool visible() const { return visible_; }
  bool showing() const { return visible_ && state_ == State::Loaded; }
  const std::string& ad_unit_id() const { return id_; }
  AdSize size() const { return size_; }  // resolved: adaptive sizes carry the network's choice
  AdPosition position() const { return position_; }
  nlohmann::json state_json() const;

 private:
  void post(std::function<void(BannerView&)> fn);

  AdNetwork* network_;
  std::weak_ptr<char> network_life_;
  std::string id_;
  AdSize size_;
  AdPosition position_;
  int serial_;
  State state_ = State::Created;
  bool visible_ = true;
  bool impression_ = false;
  int load_serial_ = 0;
};

// A loaded full-screen ad of any format. Shown once; stays on screen until closed by the
// player, by `close_shown`, or (headless) by itself after the configured time.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  Event<AdValue> paid;
  Event<> impression_recorded;
  Event<> clicked;
  Event<> full_screen_opened;
  Event<> full_screen_closed;
  Event<AdError> full_screen_failed;

  FullScreenAd(AdNetwork& network, AdFormat format, std::string ad_unit_id, int serial);
  virtual ~FullScreenAd() = default;

  bool can_show_ad() const { return !destroyed_ && !shown_ && alive(); }
  std::optional<ResponseInfo> response_info() const;
  void destroy();

  AdFormat format() const { return format_; }
  const std::string& ad_unit_id() const { return id_; }
  bool destroyed() const { return destroyed_; }
  bool shown() const { return shown_; }
  bool showing() const { return showing_; }
  // The player earned the reward (rewarded formats).
  bool rewarded() const { return rewarded_; }
  std::string to_string() const;
  nlohmann::json state_json() const;

 protected:
  void present(std::function<void(Reward)> on_reward);

 private:
  friend class AdNetwork;
  bool alive() const { return !network_life_.expired(); }
  void post(std::function<void(FullScreenAd&)> fn);

  AdNetwork* network_;
  std::weak_ptr<char> network_life_;
  AdFormat format_;
  std::string id_;
  int serial_;
  bool destroyed_ = false;
  bool shown_ = false;
  bool showing_ = false;
  bool rewarded_ = false;
  std::function<void(Reward)> on_reward_;
};

class InterstitialAd : public FullScreenAd {
 public:
  using FullScreenAd::FullScreenAd;
  void show() { present(nullptr); }
};

class AppOpenAd : public FullScreenAd {
 public:
  using FullScreenAd::FullScreenAd;
  void show() { present(nullptr); }
};

class RewardedAd : public FullScreenAd {
 public:
  using FullScreenAd::FullScreenAd;
  void show(std::function<void(Reward)> on_reward) { present(std::move(on_reward)); }
};

class RewardedInterstitialAd : public FullScreenAd {
 public:
  using FullScreenAd::FullScreenAd;
  void show(std::function<void(Reward)> on_reward) { present(std::move(on_reward)); }
};

}  // namespace br::sdk
