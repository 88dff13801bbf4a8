// GamePlay's pause, scene transitions and level end: the panels, the time scale and the
// scene loads, and the coins and progress of a completed level.
// Depends on game/state, the scene manager, the registry of level objects and TruckLoad.
#include "engine/core/require.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "game/level/game_play.h"
#include "game/level/player_collision_control.h"
#include "game/level/truck_load.h"
#include "game/state/saved_progress.h"
#include "game/state/selection.h"
#include "vehicle/on_screen_buttons.h"

namespace br {
namespace {
constexpr const char* kMenuScene = "MainMenu";
constexpr int kLastLevelWithNext = 10;

bool fill_bar_level(World& w) { return selection(w).mode == 3 && selection(w).level_no == 9; }
}  // namespace

// ---- pause and scene transitions ---------------------------------------------------------------

// Leaves the time scale alone: the timer's countdown goes on behind the pause panel.
void GamePlay::pause() {
  if (fill_bar_level(*world())) fill_bar(*world()).set_active(false);
  messages->set_active(false);
  pause_panel->set_active(true);
  require_instance<PlayerCollisionControl>(*world()).player->set_active(false);
  chase_view_camera(*world()).set_enabled(true);
}

void GamePlay::resume() {
  world()->time().scale = 1;
  pause_panel->set_active(false);
  require_instance<PlayerCollisionControl>(*world()).player->set_active(true);
  messages->set_active(true);
  if (fill_bar_level(*world())) fill_bar(*world()).set_active(true);
}

void GamePlay::restart() {
  world()->time().scale = 1;
  reload_active_scene();
}

void GamePlay::back_to_menu() {
  world()->time().scale = 1;
  load_scene(kMenuScene);
}

void GamePlay::next_level() {
  world()->time().scale = 1;
  if (selection(*this).level_no < kLastLevelWithNext) {
    ++selection(*this).level_no;
    reload_active_scene();
  } else if (selection(*this).level_no == kLastLevelWithNext) {
    load_scene(kMenuScene);
  }
}

void GamePlay::reload_active_scene() {
  auto* scenes = world()->service<SceneManager>();
  if (!scenes) throw_fault("no scene manager to reload the level");
  scenes->load(scenes->active_index());
}

void GamePlay::load_scene(const char* name) {
  auto* scenes = world()->service<SceneManager>();
  if (!scenes) throw_fault(std::string("no scene manager to load ") + name);
  scenes->load(name);
}

// ---- level end ---------------------------------------------------------------------------------

void GamePlay::end_level() {
  world()->time().scale = 1;
  // The level timer sits under the messages: hiding them stops the clock with the level.
  messages->set_active(false);
  if (pause_button) pause_button->set_active(false);
  require_component<OnScreenButtons>(object()).set_enabled(false);
  chase_view_camera(*world()).set_enabled(true);
}

// A level that was won stays won: neither its clock nor a late hit fails it.
void GamePlay::level_fail() {
  if (level_complete_panel->active_self()) return;
  end_level();
  level_fail_panel->set_active(true);
  drive_camera->set_active(true);
}

// Pays and applies progress on every call (each alighting passenger completes the level
// again), but a level that has failed is not completed any more.
void GamePlay::level_complete() {
  if (level_fail_panel->active_self()) return;
  end_level();
  // Coins and progress go together, before the panels, so a broken panel loses neither.
  apply_level_completion(settings(*this), selection(*this).mode, selection(*this).level_no);
  // A level whose passengers alight pays once a passenger; the panel says what it paid in all.
  paid = add_coins(paid, kLevelReward);
  if (level_reward) level_reward->text = "+" + std::to_string(paid) + " coins this level";
  level_complete_panel->set_active(true);
  drive_camera->set_active(true);
}

}  // namespace br
