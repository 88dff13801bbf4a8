// The ad manager: owns every object of the ad network. Builds the per-format unit tables,
// gates low-memory devices, runs consent and initialisation, loads the full-screen units one
// by one, creates banners on request and shows app-open ads at start-up and on returns to the
// foreground. Every log line goes through print_status. Game code reaches it only through
// AdsController. Depends on sdk/ads (network), the consent controller and the analytics handler.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/script.h"
#include "engine/core/world.h"
#include "sdk/ads/ad_network.h"
#include "sdk/host/local_clock.h"

namespace br {

class ConsentController;
struct FullScreenFormat;

// Whether the ad network of this world has been initialised. No value: not yet (or the last
// attempt failed); false: in progress; true: done.
struct AdNetworkInitialization {
  std::optional<bool> state;
};

class AdManager : public Script {
 public:
  using Action = std::function<void()>;
  // What a rewarded show calls back: the reward when earned, the failure when nothing shows.
  struct RewardActions {
    Action reward;
    Action failure;
  };

  enum class BannerSize { banner = 0, medium_rectangle = 1, iab_banner = 2, leaderboard = 3, adaptive = 4 };

  // An authored unit's identifiers; only the Android one is used.
  struct UnitIds {
    std::string android_id;
    std::string ios_id;
  };
  struct BannerUnit {
    std::string android_id;
    std::string ios_id;
    sdk::AdPosition position = sdk::AdPosition::Top;
    BannerSize size = BannerSize::banner;
    // The network size for `size`, recomputed and cached on each read.
    sdk::AdSize network_size();

   private:
    sdk::AdSize cached_size_;
  };
  using FullScreenAds = std::vector<std::shared_ptr<sdk::FullScreenAd>>;

  static constexpr const char* kTestBannerId = "ca-app-pub-3940256099942544/6300978111";
  static constexpr const char* kTestInterstitialId = "ca-app-pub-3940256099942544/1033173712";
  static constexpr const char* kTestRewardedId = "ca-app-pub-3940256099942544/5224354917";
  static constexpr const char* kTestRewardedInterstitialId = "ca-app-pub-3940256099942544/5354046379";
  static constexpr const char* kTestAppOpenId = "ca-app-pub-3940256099942544/9257395921";

  // ---- configuration and gating
  bool test_mode = true;
  bool stop_on_low_end_devices = false;
  int min_ram = 1;  // authored in gigabytes, megabytes after start
  float device_ram = 0;
  bool low_ram = false;
  Ref<ConsentController> consent_controller;

  // ---- banners
  std::vector<std::shared_ptr<sdk::BannerView>> banner_views;
  std::vector<bool> banner_loaded;
  std::vector<bool> banner_wanted;
  std::vector<bool> banner_hidden_for_app_open;
  std::vector<std::string> banner_ids;
  std::vector<BannerUnit> banner_units;

  // ---- full-screen units, one set of tables per format (full_screen_ads.cpp)
  FullScreenAds interstitial_ads;
  std::vector<std::string> interstitial_ids;
  std::vector<UnitIds> interstitial_units;
  FullScreenAds rewarded_ads;
  std::vector<std::string> rewarded_ids;
  std::vector<UnitIds> rewarded_units;
  FullScreenAds rewarded_interstitial_ads;
  std::vector<std::string> rewarded_interstitial_ids;
  std::vector<UnitIds> rewarded_interstitial_units;

  // ---- app-open
  double app_open_timeout = 4 * 60 * 60;  // seconds a loaded app-open ad may be shown
  sdk::LocalTime app_open_expires;
  std::shared_ptr<sdk::AppOpenAd> app_open_ad;
  bool can_show_app_open = true;
  bool shown_first_open = false;
  std::string app_open_id;
  int startup_window_seconds = 3;
  bool startup_window_open = true;
  UnitIds app_open_unit;

  // ---- hooks
  void start() override;
  void on_destroy() override;

  // The initialisation state of this world's ad network.
  static std::optional<bool>& initialization(World& w) { return w.state<AdNetworkInitialization>().state; }

  // ---- core
  void build_banner_tables();
  void build_interstitial_tables();
  void build_rewarded_tables();
  void build_rewarded_interstitial_tables();
  void build_app_open_id();
  void start_user_consent();
  void gather_consent();
  void initialize_network();
  void print_status(const std::string& text, bool wrapped);

  // ---- banners
  void load_and_show_banner(int index);
  void show_banner(int index);
  void hide_banner(int index);
  void destroy_banner(int index);
  void hide_banners_for_app_open();
  void show_banners_after_app_open();

  // ---- full-screen ads
  void load_interstitial(int index);
  void show_interstitial(int index);
  void destroy_interstitial(int index);
  void load_rewarded(int index);
  void show_rewarded(int index, RewardActions actions);
  void destroy_rewarded(int index);
  void load_rewarded_interstitial(int index);
  // Without a failure action: nothing is called when no ad shows, and the reward is logged.
  void show_rewarded_interstitial(int index, Action reward);
  void show_rewarded_interstitial(int index, RewardActions actions);
  void destroy_rewarded_interstitial(int index);

  // ---- app-open ads
  void load_app_open();
  void show_app_open_if_available();
  void destroy_app_open();
  void on_app_state_changed(sdk::AppState state);

 private:
  void log(const std::string& text) { print_status(text, true); }
  Sequence close_startup_window();
  Sequence load_units_one_by_one();
  void on_initialized();
  bool banner_guard(int index, const std::string& out_of_range_line);
  void subscribe_banner(int index, sdk::BannerView& view);
  void subscribe_app_open(const std::shared_ptr<sdk::AppOpenAd>& ad);
  // An event whose only handling is a log line.
  void log_on(sdk::Event<>& event, const char* operation, std::string line);
  void paid_record(const sdk::AdValue& value, const std::string& format_label);
  void show_record(const std::string& ad_type, const std::string& id_label);

  // One implementation for the three full-screen formats, told apart by their description.
  void load_full_screen(const FullScreenFormat& f, int index);
  void subscribe_full_screen(const FullScreenFormat& f, int index, sdk::FullScreenAd& ad);
  // `failure` absent: the variant without a failure action.
  void show_full_screen(const FullScreenFormat& f, int index, Action reward, std::optional<Action> failure);
  void destroy_full_screen(const FullScreenFormat& f, int index);

  sdk::AdNetwork& network() const;
  sdk::LocalTime now() const;
  ConsentController& consent() const;

  int app_state_token_ = 0;
};

}  // namespace br
