// The opening scenes: mode 1's common frame with its per-level table, mode 3's scenes level
// by level (the message-and-black-cover ones from a table), and the registration.
// All waits are game time, so a pause with time scale 0 holds a scene.
#include "game/route/opening_scenes.h"

#include <array>

#include "engine/physics/wheel_collider.h"
#include "engine/render/components.h"
#include "engine/scene/registry.h"
#include "game/level/game_play.h"
#include "engine/core/require.h"
#include "game/level/truck_load.h"
#include "game/route/passenger_walker.h"
#include "game/level/player_collision_control.h"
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

GamePlay& game(World& w) { return require_instance<GamePlay>(w); }
PlayerCollisionControl& registry(World& w) { return require_instance<PlayerCollisionControl>(w); }
Ref<Object> message(World& w, int entry) { return at(game(w).mode1_messages, entry); }
void chase_view(World& w, bool on) { chase_view_camera(w).set_enabled(on); }

void hide_controls(World& w) {
  game(w).engine_button->set_active(false);
  game(w).control_btns->set_active(false);
}

void open_objective_panel(World& w) { game(w).objective_panel->set_active(true); }
}  // namespace

void OpeningScenes::start() {
  if (selection(*this).mode == 1) start_sequence("CutScene_Mode1", mode1_scene());
  if (selection(*this).mode == 3) start_sequence("CutScenesForMode_3", mode3_scene());
}

Object& OpeningScenes::set(int index) const { return object().child(static_cast<std::size_t>(index)); }

// The objective panel opens the scene's length plus 3 seconds after the start; the chase
// view is back 1 second before the black cover lifts.
Sequence OpeningScenes::mode1_scene() {
  World& w = *world();
  co_await wait(1);
  chase_view(w, false);
  const int level = selection(w).level_no;
  if (level >= 1 && level <= static_cast<int>(kMode1Scenes.size())) {
    const Mode1Scene& scene = kMode1Scenes[static_cast<std::size_t>(level - 1)];
    const Ref<Object> shown = scene.message == kNone ? nullptr : message(w, scene.message);
    if (shown) shown->set_active(true);
    co_await wait(scene.length);
    if (shown) shown->set_active(false);
    game(w).black_image->set_active(true);
    co_await wait(1);
    set(0).set_active(false);
    if (scene.far_clip > 0) chase_view_camera(w).far_clip = scene.far_clip;
  }
  chase_view(w, true);
  co_await wait(1);
  game(w).black_image->set_active(false);
  open_objective_panel(w);
}

// A level without a scene never opens the objective panel from here.
Sequence OpeningScenes::mode3_scene() {
  World& w = *world();
  co_await wait(1);
  const int level = selection(w).level_no;
  switch (level) {
    case 1:
      hide_controls(w);
      chase_view(w, false);
      game(w).visit_message->set_active(true);
      co_await wait(10);
      set(0).set_active(false);
      set(1).set_active(false);
      game(w).visit_message->set_active(false);
      chase_view(w, true);
      open_objective_panel(w);
      co_return;
    case 2:
      hide_controls(w);
      chase_view(w, false);
      game(w).waiting_message->set_active(true);
      co_await wait(1);
      open_door(w);
      co_await wait(12);
      game(w).control_btns->set_active(false);
      open_objective_panel(w);
      set(0).set_active(false);
      game(w).waiting_message->set_active(false);
      chase_view(w, true);
      co_return;
    case 4: {
      hide_controls(w);
      chase_view(w, false);
      game(w).waiting_message->set_active(true);
      co_await wait(1);
      open_door(w);
      // Five passengers board 2 seconds apart; the scene ends 5 seconds after the last.
      const Ref<Object> group = at(registry(w).mode3_passengers, 1);
      constexpr int kBoarding = 5;
      for (int k = 0; k < kBoarding; ++k) {
        board_passenger(group->child(static_cast<std::size_t>(k)));
        co_await wait(k + 1 < kBoarding ? 2 : 5);
      }
      set(0).set_active(false);
      game(w).waiting_message->set_active(false);
      chase_view(w, true);
      open_objective_panel(w);
      co_return;
    }
    case 7:
      chase_view(w, false);
      game(w).control_btns->set_active(false);
      co_await wait(8);
      set(0).set_active(false);
      chase_view(w, true);
      game(w).engine_button->set_active(true);
      open_objective_panel(w);
      co_return;
    case 8:
      // The attached bus's settings stay after the scene.
      game(w).black_image->set_active(true);
      co_await wait(1);
      game(w).black_image->set_active(false);
      require_component<WheelCollider>(*registry(w).rl_collider_radius).set_radius(0.7f);
      require_component<WheelCollider>(*registry(w).rr_collider_radius).set_radius(0.7f);
      player_controller(w).set_max_speed(90);
      game(w).speed_meter->set_active(false);
      registry(w).attached_bus->set_active(true);
      hold_vehicle(w);
      chase_view(w, false);
      game(w).control_btns->set_active(false);
      co_await wait(5);
      game(w).black_image->set_active(true);
      co_await wait(2);
      game(w).black_image->set_active(false);
      set(0).set_active(false);
      set(1).set_active(true);
      co_await wait(5);
      set(1).set_active(false);
      chase_view(w, true);
      game(w).engine_button->set_active(true);
      open_objective_panel(w);
      co_return;
    default:
      break;
  }
  const MessageScene* scene = message_scene(level);
  if (!scene) co_return;
  hide_controls(w);
  chase_view(w, false);
  message(w, scene->first)->set_active(true);
  co_await wait(scene->first_length);
  message(w, scene->first)->set_active(false);
  game(w).black_image->set_active(true);
  co_await wait(kBlackCover);
  game(w).black_image->set_active(false);
  set(0).set_active(false);
  if (scene->second != kNone) {
    set(1).set_active(true);
    message(w, scene->second)->set_active(true);
    co_await wait(scene->second_length);
    message(w, scene->second)->set_active(false);
    game(w).black_image->set_active(true);
    co_await wait(kBlackCover);
    game(w).black_image->set_active(false);
    set(1).set_active(false);
  }
  chase_view(w, true);
  open_objective_panel(w);
}

namespace {
const Registration<OpeningScenes> reg("CutSceneManagerScript", [](TypeBuilder<OpeningScenes>&) {});
}  // namespace

}  // namespace br
