// The mode and level choice of MainMenu and the hand-over to the gameplay scene.
// Depends on the scene manager (a World service) and the ad facade's loading countdown.
#include <array>
#include <string_view>

#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "game/ads/ads_controller.h"
#include "game/frontend/main_menu.h"
#include "game/state/selection.h"

namespace br {
namespace {
struct ModeCommand {
  std::string_view command;
  int mode;
};
constexpr std::array<ModeCommand, 3> kModes{{{"Outdoor", 1}, {"Indoor", 2}, {"ExtraDoor", 3}}};

constexpr int kMenuLevels = 15;
constexpr const char* kGameplayScene = "Bus1_GamePlayScene";
}  // namespace

void MainMenu::mode_selection(std::string command) {
  for (const auto& m : kModes) {
    if (m.command != command) continue;
    selection(*this).mode = m.mode;
    tap();
    if (auto* ads = AdsController::instance(world())) ads->show_interstitial_after_countdown();
    level_selection_panel->set_active(true);
    at(level_panel, m.mode - 1)->set_active(true);
    mode_selection_panel->set_active(false);
    return;
  }
}

void MainMenu::levels_selection(std::string command) {
  for (int n = 1; n <= kMenuLevels; ++n) {
    if (command != "Level" + std::to_string(n)) continue;
    selection(*this).level_no = n;
    tap();
    loading_panel->set_active(true);
    level_selection_panel->set_active(false);
    start_sequence("load_Scene", load_scene());
    return;
  }
}

Sequence MainMenu::load_scene() {
  if (auto* ads = AdsController::instance(world())) {
    ads->show_interstitial_after_countdown();
    ads->show_rectangle_banner();
  }
  // Game time: the countdown above holds the time scale at 0 while it runs.
  co_await wait(2);
  auto* scenes = world()->service<SceneManager>();
  if (!scenes) throw_fault("no scene manager to load " + std::string(kGameplayScene));
  scenes->load(kGameplayScene);
}

}  // namespace br
