// Runtime wiring: store, scenes and services in one place, in the order they depend on.
#include "app/runtime.h"

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "game/state/selection.h"

namespace br {

// No fallback to a shared directory such as /tmp, where another user could make it first.
// A relative XDG_DATA_HOME is to be ignored, as the XDG rules say.
std::filesystem::path default_data_dir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::filesystem::path(xdg) / "busroute";
  if (const char* home = std::getenv("HOME"); home && *home == '/')
    return std::filesystem::path(home) / ".local/share/busroute";
  return {};
}

std::filesystem::path default_assets_dir() {
  if (const char* env = std::getenv("BUSROUTE_ASSETS"); env && *env) return env;
  return BUSROUTE_ASSETS_DIR;
}

Runtime::Runtime(RuntimeOptions options) : options_(std::move(options)) {
  if (options_.data_dir.empty()) options_.data_dir = default_data_dir();
  if (options_.assets_dir.empty()) options_.assets_dir = default_assets_dir();
  world_.seed(options_.seed);
  Platform& platform = Platform::of(world_);
  platform.set_window_mode(options_.window);
  if (options_.device_ram_mb >= 0) platform.set_device_memory_mb(options_.device_ram_mb);
  options_.services.data_dir = options_.data_dir;
  options_.services.window = options_.window;
}

Runtime::~Runtime() {
  // Objects go before the services they use (store, physics) are torn down.
  world_.application_quit();
  world_.clear_all();
  services_.reset();
}

bool Runtime::open_store(std::string& error) {
  if (options_.data_dir.empty()) {
    error = "no data directory: neither XDG_DATA_HOME nor HOME is set to an absolute path; pass --data-dir DIR";
    return false;
  }
  std::string why;
  if (!make_private_dir(options_.data_dir, why)) {
    error = "cannot use the data directory: " + why;
    return false;
  }
  lock_ = DataDirLock::take(options_.data_dir, why);
  if (!lock_) {
    error = why + "; one game runs per data directory (close the other or pass another --data-dir)";
    return false;
  }
  store_ = Store::open(options_.data_dir);
  if (!store_) {
    error = "cannot open the settings store in " + options_.data_dir.string();
    return false;
  }
  store_stage_ = std::make_unique<StoreStage>(world_, *store_);
  services_ = std::make_unique<sdk::Services>(world_, options_.services);
  return true;
}

void Runtime::apply_selection() {
  Selection& chosen = selection(world_);
  if (options_.mode) chosen.mode = options_.mode;
  if (options_.level) chosen.level_no = options_.level;
  if (options_.car) chosen.car_number = options_.car;
}

bool Runtime::boot(std::string& error) {
  return boot_with(options_.assets_dir / "scenes/build.json", 0, error);
}

bool Runtime::boot_with(const std::filesystem::path& build_list, int start_index, std::string& error) {
  if (!open_store(error)) return false;
  try {
    scenes_.load_build_list(build_list);
    scenes_.validate_all();
    apply_selection();
    scenes_.load_now(start_index);
    if (!options_.start_scene.empty()) {
      // The boot scene's services wake and start first; then the requested scene replaces
      // whatever the boot scene asked for.
      frame();
      bool found = false;
      for (std::size_t i = 0; i < scenes_.build_list().size(); ++i)
        if (scenes_.build_list()[i].name == options_.start_scene) {
          apply_selection();
          scenes_.load_now(static_cast<int>(i));
          found = true;
        }
      if (!found) {
        error = "no scene named '" + options_.start_scene + "' in " + build_list.string();
        return false;
      }
    }
  } catch (const SceneError& e) {
    error = e.what();
    return false;
  }
  return true;
}

void Runtime::frame(double seconds) { world_.frame(seconds < 0 ? options_.frame_seconds : seconds); }

}  // namespace br
