// Boot hand-over and keep-alive.
#include "game/ads/boot_scripts.h"

#include "engine/core/object.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene_manager.h"

namespace br {

namespace {
// Registers the three boot scripts by name and gives two of them their start step: one loads scene
// 1, the other has its object kept across loads.
const Registration<SceneLoad> scene_load_reg("SceneLoad", [](TypeBuilder<SceneLoad>&) {});
const Registration<DontDestroyOnLoad> keep_reg("DontDestroyOnLoad", [](TypeBuilder<DontDestroyOnLoad>&) {});
const Registration<AttPermissionRequest> att_reg("AttPermissionRequest", [](TypeBuilder<AttPermissionRequest>&) {});
}  // namespace

void SceneLoad::start() {
  auto* scenes = world()->service<SceneManager>();
  // The boot cannot go on without a scene manager, so its absence is raised as a fault here.
  if (!scenes) throw_fault("no scene manager to load the menu scene");
  scenes->load(1);
}

void DontDestroyOnLoad::start() { world()->keep_across_loads(object()); }

}  // namespace br
