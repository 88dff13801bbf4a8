// The game process without its window: world, scenes, settings store, physics and the
// outside services (simulated), wired in the frame order. The executable, the console and the
// scenario tests all run the game through this one object.
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_manager.h"
#include "engine/store/private_files.h"
#include "engine/store/store.h"
#include "engine/store/store_stage.h"
#include "sdk/services.h"

namespace br {

struct RuntimeOptions {
  std::filesystem::path data_dir;    // empty: default_data_dir()
  std::filesystem::path assets_dir;  // empty: the built-in assets folder
  std::string start_scene;           // empty: the boot scene hands over as authored
  int mode = 0, level = 0, car = 0;  // 0: not given
  unsigned seed = 1;
  int device_ram_mb = -1;            // -1: the machine's
  double frame_seconds = 1.0 / 60;   // the fixed frame time headless
  bool window = false;
  sdk::ServicesConfig services;      // data_dir and window are filled in from the above
};

// $XDG_DATA_HOME/busroute, else ~/.local/share/busroute; empty when neither is an absolute path.
std::filesystem::path default_data_dir();
std::filesystem::path default_assets_dir();

class Runtime {
 public:
  explicit Runtime(RuntimeOptions options);
  ~Runtime();

  // Takes the data directory's lock, opens the store, checks every scene file and starts the boot scene (then --start).
  // Returns false with `error` set when the game cannot start.
  bool boot(std::string& error);
  // Loads a build list and starts its first scene, without the boot hand-over (tests).
  bool boot_with(const std::filesystem::path& build_list, int start_index, std::string& error);

  // One frame of `seconds` real time (default: the fixed frame time).
  void frame(double seconds = -1);

  World& world() { return world_; }
  SceneManager& scenes() { return scenes_; }
  PhysicsWorld& physics() { return physics_; }
  sdk::Services& services() { return *services_; }
  Store& store() { return *store_; }
  const RuntimeOptions& options() const { return options_; }

 private:
  bool open_store(std::string& error);
  void apply_selection();

  RuntimeOptions options_;
  World world_;
  SceneManager scenes_{world_};
  PhysicsWorld physics_{world_};
  std::optional<DataDirLock> lock_;  // before store_: released after the store has closed
  std::unique_ptr<Store> store_;
  std::unique_ptr<StoreStage> store_stage_;
  std::unique_ptr<sdk::Services> services_;
};

}  // namespace br
