// The opening scenes: mode 1's common frame with its per-level table, mode 3's scenes level
// by level (the message-and-black-cover ones from a table), and the registration.
// All waits are game time, so a pause with time scale 0 holds a scene.
#include "game/route/cut_scene_manager_script.h"

#include <array>

#include "engine/physics/wheel_collider.h"
#include "engine/render/components.h"
#include "engine/scene/registry.h"
#include "game/level/game_play.h"
#include "game/level/require_component.h"
#include "game/level/truck_load.h"
#include "game/route/passenger_walker.h"
#include "game/route/player_collision_control.h"
#include "game/route/route_support.h"
#include "game/state/selection.h"
#include "vehicle/vehicle_controller.h"

namespace br {
namespace {
constexpr int kNone = -1;

// Mode 1, levels 1 to 10: the message (a Mode1_Messages entry), how long the scene runs, and
// the chase view's far clipping distance set after it (0: left as authored).
struct Mode1Scene {
  int message;
  double length;
  float far_clip;
};
constexpr std::array<Mode1Scene, 10> kMode1Scenes{{
    {kNone, 15, 0},
    {1, 13, 0},
    {3, 13, 0},
    {5, 8, 0},
    {7, 13, 200},
    {9, 18, 0},
    {5, 8, 0},
    {12, 12, 0},
    {kNone, 6, 0},
    {kNone, 6, 0},
}};

// Mode-3 levels whose scene is one or two message shots, each closed by 2 s of black cover;
// the second shot plays set 1.
struct MessageScene {
  int level;
  int first;
  double first_length;
  int second;
  double second_length;
};
constexpr MessageScene kMode3MessageScenes[] = {
    {3, 17, 6, 18, 6},
    {5, 20, 12, kNone, 0},
    {6, 17, 6, kNone, 0},
    {9, 17, 6, 18, 6},
    {10, 20, 10, kNone, 0},
};
constexpr double kBlackCover = 2;

const MessageScene* message_scene(int level) {
  for (const MessageScene& s : kMode3MessageScenes)
    if (s.level == level) return &s;
  return nullptr;
}

GamePlay& game() { return *GamePlay::Instance; }
PlayerCollisionControl& registry() { return *PlayerCollisionControl::Instance; }
Ref<Object> message(int entry) { return at(game().Mode1_Messages, entry); }
void chase_view(bool on) { chase_view_camera().set_enabled(on); }

void hide_controls() {
  game().EngineButton->set_active(false);
  game().ControlBtns->set_active(false);
}

void open_objective_panel() { game().ObjectivePanel->set_active(true); }
}  // namespace

void CutSceneManagerScript::start() {
  if (Selection::mode == 1) start_sequence("CutScene_Mode1", CutScene_Mode1());
  if (Selection::mode == 3) start_sequence("CutScenesForMode_3", CutScenesForMode_3());
}

Object& CutSceneManagerScript::set(int index) const { return object().child(static_cast<std::size_t>(index)); }

// The objective panel opens the scene's length plus 3 seconds after the start; the chase
// view is back 1 second before the black cover lifts.
Sequence CutSceneManagerScript::CutScene_Mode1() {
  co_await wait(1);
  chase_view(false);
  const int level = Selection::levelNo;
  if (level >= 1 && level <= static_cast<int>(kMode1Scenes.size())) {
    const Mode1Scene& scene = kMode1Scenes[static_cast<std::size_t>(level - 1)];
    const Ref<Object> shown = scene.message == kNone ? nullptr : message(scene.message);
    if (shown) shown->set_active(true);
    co_await wait(scene.length);
    if (shown) shown->set_active(false);
    game().BlackImage->set_active(true);
    co_await wait(1);
    set(0).set_active(false);
    if (scene.far_clip > 0) chase_view_camera().far_clip = scene.far_clip;
  }
  chase_view(true);
  co_await wait(1);
  game().BlackImage->set_active(false);
  open_objective_panel();
}

// A level without a scene never opens the objective panel from here.
Sequence CutSceneManagerScript::CutScenesForMode_3() {
  co_await wait(1);
  const int level = Selection::levelNo;
  switch (level) {
    case 1:
      hide_controls();
      chase_view(false);
      game().Visit_Message->set_active(true);
      co_await wait(10);
      set(0).set_active(false);
      set(1).set_active(false);
      game().Visit_Message->set_active(false);
      chase_view(true);
      open_objective_panel();
      co_return;
    case 2:
      hide_controls();
      chase_view(false);
      game().Waiting_Message->set_active(true);
      co_await wait(1);
      open_door();
      co_await wait(12);
      game().ControlBtns->set_active(false);
      open_objective_panel();
      set(0).set_active(false);
      game().Waiting_Message->set_active(false);
      chase_view(true);
      co_return;
    case 4: {
      hide_controls();
      chase_view(false);
      game().Waiting_Message->set_active(true);
      co_await wait(1);
      open_door();
      // Five passengers board 2 seconds apart; the scene ends 5 seconds after the last.
      const Ref<Object> group = at(registry().Mode3_Passengers, 1);
      constexpr int kBoarding = 5;
      for (int k = 0; k < kBoarding; ++k) {
        board_passenger(group->child(static_cast<std::size_t>(k)));
        co_await wait(k + 1 < kBoarding ? 2 : 5);
      }
      set(0).set_active(false);
      game().Waiting_Message->set_active(false);
      chase_view(true);
      open_objective_panel();
      co_return;
    }
    case 7:
      chase_view(false);
      game().ControlBtns->set_active(false);
      co_await wait(8);
      set(0).set_active(false);
      chase_view(true);
      game().EngineButton->set_active(true);
      open_objective_panel();
      co_return;
    case 8:
      // The attached bus's settings stay after the scene.
      game().BlackImage->set_active(true);
      co_await wait(1);
      game().BlackImage->set_active(false);
      require_component<WheelCollider>(*registry().RL_ColliderRadius).set_radius(0.7f);
      require_component<WheelCollider>(*registry().RR_ColliderRadius).set_radius(0.7f);
      player_controller().set_max_speed(90);
      game().SpeedMeter->set_active(false);
      registry().AttachedBus->set_active(true);
      hold_vehicle();
      chase_view(false);
      game().ControlBtns->set_active(false);
      co_await wait(5);
      game().BlackImage->set_active(true);
      co_await wait(2);
      game().BlackImage->set_active(false);
      set(0).set_active(false);
      set(1).set_active(true);
      co_await wait(5);
      set(1).set_active(false);
      chase_view(true);
      game().EngineButton->set_active(true);
      open_objective_panel();
      co_return;
    default:
      break;
  }
  const MessageScene* scene = message_scene(level);
  if (!scene) co_return;
  hide_controls();
  chase_view(false);
  message(scene->first)->set_active(true);
  co_await wait(scene->first_length);
  message(scene->first)->set_active(false);
  game().BlackImage->set_active(true);
  co_await wait(kBlackCover);
  game().BlackImage->set_active(false);
  set(0).set_active(false);
  if (scene->second != kNone) {
    set(1).set_active(true);
    message(scene->second)->set_active(true);
    co_await wait(scene->second_length);
    message(scene->second)->set_active(false);
    game().BlackImage->set_active(true);
    co_await wait(kBlackCover);
    game().BlackImage->set_active(false);
    set(1).set_active(false);
  }
  chase_view(true);
  open_objective_panel();
}

namespace {
const Registration<CutSceneManagerScript> reg("CutSceneManagerScript", [](TypeBuilder<CutSceneManagerScript>&) {});
}  // namespace

}  // namespace br
