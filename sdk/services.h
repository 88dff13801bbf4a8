// The outside services of the game, simulated: ad network, consent library, analytics, the
// app-state notifier and the device's local clock, all delivering on the main thread.
//
// The executable owns one `Services`, built from a `ServicesConfig` that its flags fill:
//
//   br::sdk::ServicesConfig cfg;
//   cfg.data_dir = options.data_dir;             // consent.json, analytics.jsonl
//   cfg.window = options.window;                 // shown ads and the consent form wait for the player
//   cfg.ads.fill = ...; cfg.consent.status = br::sdk::parse_consent_status("obtained"); ...
//   auto services = std::make_unique<br::sdk::Services>(world, cfg);
//
// Create it after the world and before the boot scene loads; destroy it after the world's
// objects are gone (scripts reach the services through world.service<T>() at each call, so
// the services must outlive them). Device memory is not configured here: the ad manager reads
// br::Platform::device_memory_mb(), which --device-ram sets. The console's `ads`, `analytics`,
// `clock` and `app` commands are in game/ads/ads_console.h. A window shows the services'
// screens through show_in().
#pragma once
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/core/world.h"
#include "sdk/ads/ad_network.h"
#include "sdk/ads/ad_overlay.h"
#include "sdk/analytics/analytics.h"
#include "sdk/consent/consent.h"
#include "sdk/consent/consent_dialog.h"
#include "sdk/host/app_state.h"
#include "sdk/host/local_clock.h"
#include "sdk/host/main_thread.h"

namespace br::sdk {

struct ServicesConfig {
  std::filesystem::path data_dir;
  bool window = false;
  std::optional<LocalTime> clock_start;  // none: the machine's local time at start
  AdNetworkConfig ads;
  ConsentConfig consent;
  AnalyticsConfig analytics;
};

class Services {
 public:
  // Registers every service with the world (world.service<AdNetwork>() and so on) and the
  // delivery queue as a frame stage; the destructor undoes both.
  Services(World& world, ServicesConfig config);
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  MainThreadQueue& queue() { return queue_; }
  AppStateNotifier& app_state() { return app_state_; }
  LocalClock& clock() { return clock_; }
  AdNetwork& ads() { return ads_; }
  ConsentLibrary& consent() { return consent_; }
  AnalyticsService& analytics() { return analytics_; }
  const ServicesConfig& config() const { return config_; }

  // The window's overlay layers, where the ad network and the consent library draw their
  // test ads and forms; nullptr (headless, or the window closing) draws nothing.
  void show_in(UiOverlays* layers);

 private:
  World& world_;
  ServicesConfig config_;
  MainThreadQueue queue_;
  AppStateNotifier app_state_;
  LocalClock clock_;
  AdNetwork ads_;
  ConsentLibrary consent_;
  AnalyticsService analytics_;
  std::unique_ptr<AdOverlay> ad_overlay_;
  std::unique_ptr<ConsentDialog> consent_dialog_;
};

}  // namespace br::sdk
