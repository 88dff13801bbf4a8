// Wiring of the simulated services into the world, in the order they depend on each other.
#include "sdk/services.h"

#include "engine/store/private_files.h"

namespace br::sdk {

namespace {
// A failure shows in the first write, which the service reports.
std::filesystem::path ready_dir(std::filesystem::path dir) {
  std::string why;
  if (!dir.empty()) make_private_dir(dir, why);
  return dir;
}
}  // namespace

Services::Services(World& world, ServicesConfig config)
    : world_(world),
      config_(std::move(config)),
      queue_(world),
      app_state_(queue_),
      clock_(queue_, config_.clock_start.value_or(machine_local_time())),
      ads_(queue_, app_state_, config_.ads, config_.window),
      consent_(queue_, ready_dir(config_.data_dir), config_.consent, config_.window),
      analytics_(queue_, clock_, config_.data_dir, config_.analytics) {
  world_.set_service<MainThreadQueue>(&queue_);
  world_.set_service<AppStateNotifier>(&app_state_);
  world_.set_service<LocalClock>(&clock_);
  world_.set_service<AdNetwork>(&ads_);
  world_.set_service<ConsentLibrary>(&consent_);
  world_.set_service<AnalyticsService>(&analytics_);
  ads_.set_cover_hook([&world](bool covered) { world.set_paused(covered); });
}

void Services::show_in(UiOverlays* layers) {
  // The consent form is added last: it draws over an ad and takes the taps first.
  consent_dialog_.reset();
  ad_overlay_.reset();
  if (!layers) return;
  ad_overlay_ = std::make_unique<AdOverlay>(ads_, *layers);
  consent_dialog_ = std::make_unique<ConsentDialog>(consent_, *layers);
}

Services::~Services() {
  show_in(nullptr);
  ads_.set_cover_hook(nullptr);
  world_.set_service<AnalyticsService>(nullptr);
  world_.set_service<ConsentLibrary>(nullptr);
  world_.set_service<AdNetwork>(nullptr);
  world_.set_service<LocalClock>(nullptr);
  world_.set_service<AppStateNotifier>(nullptr);
  world_.set_service<MainThreadQueue>(nullptr);
}

}  // namespace br::sdk
