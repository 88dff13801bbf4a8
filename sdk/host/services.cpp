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
}

Services::~Services() {
  world_.set_service<AnalyticsService>(nullptr);
  world_.set_service<ConsentLibrary>(nullptr);
  world_.set_service<AdNetwork>(nullptr);
  world_.set_service<LocalClock>(nullptr);
  world_.set_service<AppStateNotifier>(nullptr);
  world_.set_service<MainThreadQueue>(nullptr);
}

}  // namespace br::sdk
