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

void MainMenu::Modeselection(std::string command) {
  for (const auto& m : kModes) {
    if (m.command != command) continue;
    Selection::mode = m.mode;
    tap();
    if (auto* ads = AdsController::instance(world())) ads->show_interstitial_after_countdown();
    levelSelectionPanel->set_active(true);
    at(LevelPanel, m.mode - 1)->set_active(true);
    ModeSelectionPanel->set_active(false);
    return;
  }
}

void MainMenu::LevelsSelection(std::string command) {
  for (int n = 1; n <= kMenuLevels; ++n) {
    if (command != "Level" + std::to_string(n)) continue;
    Selection::levelNo = n;
    tap();
    loadingPanel->set_active(true);
    levelSelectionPanel->set_active(false);
    start_sequence("load_Scene", load_Scene());
    return;
  }
}

Sequence MainMenu::load_Scene() {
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
