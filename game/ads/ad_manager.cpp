// Ad manager core: registration, start-up order, unit tables, memory gating, consent and the
// once-per-world initialisation. Banners, full-screen and app-open ads have their own files.
// Depends on the consent controller, sdk/ads and the engine's platform state.
#include "game/ads/ad_manager.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/platform/platform.h"
#include "game/ads/ad_fields.h"
#include "game/ads/ad_support.h"
#include "game/ads/consent_controller.h"

namespace br {

// Takes the ad manager from authored scene data to a running ad network. The traits and layouts
// turn JSON into unit records, and the registration exposes fields and operations by name. start()
// builds the identifier and slot tables, starts the timer for the start-up window, checks device
// memory and then asks for consent. Consent leads to initialize_network(), whose per-world
// tri-state admits one attempt at a time; its success callback starts the loading and listens for
// app state changes. The tables have to be built before that, since loading works by index into
// them.
template <>
struct FieldTraits<AdManager::BannerSize> : EnumTraits<AdManager::BannerSize, 5> {};

// The position and size go through the enum traits, so they are authored as numbers: "adSize": 4
// means adaptive and 5 is rejected. The cached network size is not listed, so it is neither
// written nor copied; it is derived again on each read.
template <>
struct RecordLayout<AdManager::BannerUnit> {
  using R = AdManager::BannerUnit;
  static constexpr auto members = std::make_tuple(member("ANDROID", &R::android_id), member("IOS", &R::ios_id),
                                                  member("_AdPosition", &R::position), member("adSize", &R::size));
};
template <>
struct FieldTraits<AdManager::BannerUnit> : RecordTraits<AdManager::BannerUnit> {};

// Shared by the three full-screen formats and the single app-open unit. Both keys are optional and
// an absent one leaves an empty string, but a misspelt key is an error.
template <>
struct RecordLayout<AdManager::UnitIds> {
  using R = AdManager::UnitIds;
  static constexpr auto members = std::make_tuple(member("ANDROID", &R::android_id), member("IOS", &R::ios_id));
};
template <>
struct FieldTraits<AdManager::UnitIds> : RecordTraits<AdManager::UnitIds> {};

namespace {

// The quoted names are the keys that scene files and the console use, so renaming a C++ member is
// harmless while changing a string breaks authored data. Several names differ from the member they
// bind, for example _bannerShowing is banner_wanted. The FieldTraits specialisations above must
// stay ahead of this, because binding the unit fields uses them.
const Registration<AdManager> reg("AdmobManager", [](TypeBuilder<AdManager>& t) {
  using M = AdManager;
  // test_mode is read when the tables are built, so changing it later has no effect on identifiers
  // until the Start_ operations run again.
  t.field("_TestMode", &M::test_mode)
      .field("StopShowingAdsOnLowEndDevices", &M::stop_on_low_end_devices)
      .field("minRamSize_GB", &M::min_ram)
      .field("deviceRam", &M::device_ram)
      .field("lowRam", &M::low_ram)
      .static_field("_isInitialized", &M::initialization)
      .field("_consentController", &M::consent_controller)
      .field("_bannerViews", &M::banner_views)
      .field("_bannerLoaded", &M::banner_loaded)
      .field("_bannerShowing", &M::banner_wanted)
      .field("_bannerShowingForAppOpen", &M::banner_hidden_for_app_open)
      .field("_BannerAdId", &M::banner_ids)
      .field("_BannerAdUnit", &M::banner_units)
      .field("_interstitialAd", &M::interstitial_ads)
      .field("InterstitialAdId", &M::interstitial_ids)
      .field("_InterstitialAdUnit", &M::interstitial_units)
      .field("_rewardedAd", &M::rewarded_ads)
      .field("RewardedAdId", &M::rewarded_ids)
      .field("_RewardedAdUnit", &M::rewarded_units)
      .field("_rewardedIntertitialAd", &M::rewarded_interstitial_ads)
      .field("RewardedInterstitialAdId", &M::rewarded_interstitial_ids)
      .field("_RewardedInterstitalAdUnit", &M::rewarded_interstitial_units)
      .field("TIMEOUT", &M::app_open_timeout)
      .field("_expireTime", &M::app_open_expires)
      .field("_appOpenAd", &M::app_open_ad)
      .field("canShowAppOpen", &M::can_show_app_open)
      .field("showFirstOpen", &M::shown_first_open)
      .field("_AppOpenAdId", &M::app_open_id)
      .field("SecondslimitToShowAppOpen", &M::startup_window_seconds)
      .field("CanShowAppopenAtStartup", &M::startup_window_open)
      .field("_AppOpenAdUnit", &M::app_open_unit)
      .op("Start_Banner", &M::build_banner_tables)
      .op("Start_Interstitial", &M::build_interstitial_tables)
      .op("Start_Rewarded", &M::build_rewarded_tables)
      .op("Start_RewardedInterstitial", &M::build_rewarded_interstitial_tables)
      .op("Start_AppOpen", &M::build_app_open_id)
      .op("Start_UserConsent", &M::start_user_consent)
      .op("InitializeGoogleMobileAdsConsent", &M::gather_consent)
      .op("InitializeGoogleMobileAds", &M::initialize_network)
      .op("LoadAndShow_BannerAd", &M::load_and_show_banner)
      .op("Show_BannerAd", &M::show_banner)
      .op("Hide_BannerAd", &M::hide_banner)
      .op("Destroy_BannerAd", &M::destroy_banner)
      .op("HideBannersForOpenApp", &M::hide_banners_for_app_open)
      .op("ShowBannersForOpenApp", &M::show_banners_after_app_open)
      .op("RequestAndLoadInterstitialAd", &M::load_interstitial)
      .op("ShowInterstitialAd", &M::show_interstitial)
      .op("DestroyInterstitialAd", &M::destroy_interstitial)
      .op("RequestAndLoadRewardedAd", &M::load_rewarded)
      .op("DestroyRewardedlAd", &M::destroy_rewarded)
      .op("RequestAndLoadRewarded_InterstitalAd", &M::load_rewarded_interstitial)
      .op("DestroyRewarded_InterstitalAd", &M::destroy_rewarded_interstitial)
      .op("LoadAppOpenAd", &M::load_app_open)
      .op("ShowAdIfAvailable", &M::show_app_open_if_available)
      .op("DestroyAppOpenAd", &M::destroy_app_open);
});

std::string trimmed(const std::string& s) {
  const char* ws = " \t\n\r\f\v";
  auto first = s.find_first_not_of(ws);
  // Blank text has to leave here, since substr from npos would throw. Otherwise both ends exist:
  // for two spaces, "ab" and a newline, first is 2, the last is 3, and the length 3 - 2 + 1 keeps
  // "ab".
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(ws) - first + 1);
}

// One format's tables: identifiers (test or authored) and empty ad slots of the same length.
template <class Unit, class Ad>
void build_tables(const std::vector<Unit>& units, bool test_mode, const char* test_id, std::vector<std::string>& ids,
                  std::vector<std::shared_ptr<Ad>>& slots) {
  // assign replaces the old contents, so building again drops the manager's references to ads
  // already in the slots. In test mode three units give three copies of the same test identifier.
  ids.assign(units.size(), "");
  for (std::size_t i = 0; i < units.size(); ++i) ids[i] = test_mode ? test_id : trimmed(units[i].android_id);
  slots.assign(ids.size(), nullptr);
}

}  // namespace

// Sizes 0 to 3 index the table of factory functions, so its order must follow the enum; size 2
// calls IABBanner. Adaptive is asked for on every read because the screen can turn. A value
// outside the enum leaves the cached size as it was.
sdk::AdSize AdManager::BannerUnit::network_size() {
  // By BannerSize, in its order; the adaptive size depends on the screen.
  static sdk::AdSize (*const fixed[])() = {sdk::AdSize::Banner, sdk::AdSize::MediumRectangle, sdk::AdSize::IABBanner,
                                           sdk::AdSize::Leaderboard};
  const auto n = static_cast<std::size_t>(size);
  if (size == BannerSize::adaptive)
    cached_size_ = sdk::AdSize::CurrentOrientationAnchoredAdaptive(sdk::AdSize::FullWidth);
  else if (n < std::size(fixed))
    cached_size_ = fixed[n]();
  return cached_size_;
}

// Looked up through the world on each call, so the manager holds no pointer that could outlive the
// service.
sdk::AdNetwork& AdManager::network() const { return ads::service<sdk::AdNetwork>(*this, "ad network"); }

sdk::LocalTime AdManager::now() const { return ads::service<sdk::LocalClock>(*this, "local clock").now(); }

ConsentController& AdManager::consent() const { return consent_controller.checked(); }

void AdManager::print_status(const std::string& text, bool wrapped) {
  if (wrapped)
    Log::info("<color=yellow>#ADs# </color> " + text + "<color=yellow> #ADs#</color>");
  else
    Log::info(text);
}

// ---- start-up ------------------------------------------------------------------------------

void AdManager::start() {
  // Both settings go in before any request is made, so ad events arrive on the main thread from
  // the first one.
  auto& net = network();
  net.set_ios_app_pause_on_background(true);
  net.set_raise_ad_events_on_main_thread(true);

  // Done ahead of consent, which can lead to initialisation and loading, and ahead of the memory
  // check, so a gated device still has tables of the right length with empty slots.
  build_banner_tables();
  build_interstitial_tables();
  build_rewarded_tables();
  build_rewarded_interstitial_tables();
  build_app_open_id();

  // Started before the memory check, so the start-up window closes on gated devices too.
  start_sequence("StartSecond", close_startup_window());

  // Gigabytes become megabytes, the unit the platform reports. An authored 2 becomes 2048: a
  // device with 1800 is gated, one with exactly 2048 is not. The low_ram flag is set only when the
  // authored switch is on.
  min_ram *= 1024;
  device_ram = static_cast<float>(Platform::of(*world()).device_memory_mb());
  if (stop_on_low_end_devices && device_ram < static_cast<float>(min_ram)) {
    low_ram = true;
    return;
  }
  start_user_consent();
}

// The views, identifiers and three flag lists share one index per banner, so they are sized
// together. The flags return to false because the rebuilt slots hold no view they could describe.
void AdManager::build_banner_tables() {
  build_tables(banner_units, test_mode, kTestBannerId, banner_ids, banner_views);
  banner_loaded.assign(banner_ids.size(), false);
  banner_wanted.assign(banner_ids.size(), false);
  banner_hidden_for_app_open.assign(banner_ids.size(), false);
}

void AdManager::build_interstitial_tables() {
  build_tables(interstitial_units, test_mode, kTestInterstitialId, interstitial_ids, interstitial_ads);
}

void AdManager::build_rewarded_tables() {
  build_tables(rewarded_units, test_mode, kTestRewardedId, rewarded_ids, rewarded_ads);
}

void AdManager::build_rewarded_interstitial_tables() {
  build_tables(rewarded_interstitial_units, test_mode, kTestRewardedInterstitialId, rewarded_interstitial_ids,
               rewarded_interstitial_ads);
}

void AdManager::build_app_open_id() { app_open_id = test_mode ? kTestAppOpenId : trimmed(app_open_unit.android_id); }

// The wait is in seconds, 3 unless the scene says otherwise. After it the window stays closed, as
// nothing here opens it again.
Sequence AdManager::close_startup_window() {
  co_await wait(static_cast<double>(startup_window_seconds));
  startup_window_open = false;
}

// ---- consent and initialisation ------------------------------------------------------------

void AdManager::start_user_consent() {
  // When ads may already be requested, initialisation does not wait for the consent flow. The flow
  // still runs, and its callback calls initialize_network() again, which returns at once while an
  // attempt is running or done.
  if (consent().can_request_ads()) initialize_network();
  gather_consent();
}

void AdManager::gather_consent() {
  log("Google Mobile Ads gathering consent.");
  consent().gather_consent(
      ads::bound(this, "InitializeGoogleMobileAdsConsent", [this](std::optional<std::string> error) {
        if (error)
          log("Failed to gather consent with error: " + *error);
        else
          log("Google Mobile Ads consent updated.");
        initialize_network();
      }));
}

void AdManager::initialize_network() {
  std::optional<bool>& initialized = initialization(*world());
  // Leaves for both false (in progress) and true (done). Only an empty state goes on, which is a
  // first attempt or one after a failure.
  if (initialized.has_value()) return;
  // Set before the network is called, so a second request that comes in before the callback finds
  // an attempt under way.
  initialized = false;
  auto& net = network();
  if (!test_mode && consent().can_request_ads()) {
    sdk::RequestConfiguration config;
    config.tag_for_child_directed_treatment = false;
    config.tag_for_under_age_of_consent = false;
    config.same_app_key_enabled = true;
    net.set_request_configuration(config);
  }
  log("Google Mobile Ads Initializing.");
  net.initialize(ads::bound(this, "InitializeGoogleMobileAds", [this](std::optional<sdk::InitializationStatus> status) {
    // The state is fetched from the world again instead of capturing the outer reference. A
    // missing status empties it, which lets a later call try again.
    std::optional<bool>& done = initialization(*world());
    if (!status) {
      log("Google Mobile Ads initialization failed.");
      done.reset();
      return;
    }
    log("Google Mobile Ads initialization complete.");
    // Marked done before on_initialized(), so the loading it starts sees an initialised network.
    done = true;
    on_initialized();
  }));
}

void AdManager::on_initialized() {
  start_sequence("InitiliazeAdUnits", load_units_one_by_one());
  auto& notifier = network().app_state_notifier();
  // A token of 0 means no subscription. Any earlier one is dropped first, otherwise each app state
  // change would be handled twice.
  if (app_state_token_) notifier.unsubscribe(app_state_token_);
  app_state_token_ =
      notifier.subscribe(ads::bound(this, "OnAppStateChanged", [this](sdk::AppState s) { on_app_state_changed(s); }));
  load_app_open();
}

// The world or its ad network may already be gone during teardown, so the service is looked up
// with null tests instead of through network(). Clearing the token makes a repeated call do
// nothing.
void AdManager::on_destroy() {
  World* w = world();
  if (auto* net = w ? w->service<sdk::AdNetwork>() : nullptr; net && app_state_token_)
    net->app_state_notifier().unsubscribe(app_state_token_);
  app_state_token_ = 0;
}

}  // namespace br
