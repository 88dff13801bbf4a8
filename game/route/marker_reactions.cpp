// PlayerCollisionControl's trigger and collision hooks with the table of route-marker tags,
// the reactions to messages, hints and hazards, and the barrier hits of mode 2.
// Depends on GamePlay, LevelTimer, the scene manager (effect copies) and the vehicle package.
#include <string_view>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_manager.h"
#include "game/level/game_play.h"
#include "engine/core/require.h"
#include "game/level/level_timer.h"
#include "game/route/marker_reactions.h"
#include "game/route/route_support.h"
#include "game/state/selection.h"

namespace br {
namespace reactions {
namespace {
using P = PlayerCollisionControl;

GamePlay& game(const Component& c) { return require_instance<GamePlay>(c); }
void hide(const Ref<Object>& marker) { marker->set_active(false); }

// A copy of `effect` raised above the vehicle's own position, never removed.
void copy_above_vehicle(P& self, const Ref<Object>& effect, float height) {
  auto* scenes = self.world()->service<SceneManager>();
  if (!scenes) throw_fault("no scene manager to copy the effect into");
  scenes->instantiate(*effect, self.object().position() + Vec3{0, height, 0}, Quat{});
}

// ---- messages and hints ------------------------------------------------------------------

Sequence check_point(P& self, Ref<Object> marker) {
  hide(marker);
  copy_above_vehicle(self, self.check_point_effect, 3.5f);
  co_return;
}

Sequence heart(P& self, Ref<Object> marker) {
  hide(marker);
  copy_above_vehicle(self, self.coin_particles, 2);
  co_return;
}

Sequence turn_right(P& self, Ref<Object> marker) {
  hide(marker);
  self.turn_right->set_active(true);
  self.turn_left->set_active(false);
  game(self).very_good_message->set_active(false);
  co_return;
}

Sequence turn_right_off(P& self, Ref<Object> marker) {
  hide(marker);
  self.turn_right->set_active(false);
  self.turn_left->set_active(false);
  game(self).very_good_message->set_active(false);
  co_return;
}

Sequence turn_left(P& self, Ref<Object> marker) {
  hide(marker);
  self.turn_left->set_active(true);
  self.turn_right->set_active(false);
  game(self).very_good_message->set_active(false);
  co_return;
}

Sequence turn_left_off(P& self, Ref<Object> marker) {
  hide(marker);
  self.turn_left->set_active(false);
  game(self).very_good_message->set_active(false);
  co_return;
}

Sequence mode3_turn_left_message_off(P& self, Ref<Object> marker) {
  hide(marker);
  self.turn_left->set_active(false);
  self.turn_right->set_active(false);
  game(self).very_good_message->set_active(true);
  co_await wait(5);
  game(self).very_good_message->set_active(false);
}

// The marker stays shown and the level goes on; only its box stops reacting.
Sequence fail_message(P& self, Ref<Object> marker) {
  game(self).fail_message->set_active(true);
  game(self).very_good_message->set_active(false);
  self.turn_right->set_active(false);
  self.turn_left->set_active(false);
  require_component<BoxCollider>(*marker).set_enabled(false);
  co_return;
}

// The marker stays active, so every entry blinks the arrow again.
Sequence arrow(P&, Ref<Object> marker) {
  const Ref<Object> sign = &marker->child(0);
  sign->set_active(false);
  co_await wait(3);
  sign->set_active(true);
}

Sequence again(P& self, Ref<Object> marker) {
  hide(marker);
  self.again_pick->set_active(true);
  co_await wait(2);
  self.again_pick->set_active(false);
}

Sequence rain(P& self, Ref<Object> marker) {
  hide(marker);
  self.rain->set_active(true);
  self.thunder_music->play();
  co_await wait(6);
  self.thunder_music->play();
}

Sequence seat_belt(P& self, Ref<Object> marker) {
  hide(marker);
  self.seat_belt->set_active(true);
  co_await wait(4);
  self.seat_belt->set_active(false);
}

// Mode 2 only: the laser of levels 3 and 6 goes off with its marker.
Sequence door_laser(P& self, Ref<Object> marker) {
  struct Laser {
    int level, entry;
  };
  constexpr Laser kLasers[] = {{3, 0}, {6, 1}};
  if (selection(self).mode != 2) co_return;
  for (const Laser& l : kLasers) {
    if (l.level != selection(self).level_no) continue;
    hide(marker);
    at(self.door_laser, l.entry)->set_active(false);
  }
}

// ---- hazards ------------------------------------------------------------------------------

// The marker stays; the level fails 2.5 s after entry.
Sequence hurdle(P& self, Ref<Object>) {
  disable_dashboard(*self.world());
  game(self).control_btns->set_active(false);
  hold_vehicle(*self.world());
  co_await wait(2.5);
  game(self).level_fail();
}

// Only the rotation of the accident pose is taken; the vehicle is held after the first wait.
Sequence accident(P& self, Ref<Object> marker) {
  self.bus_com->set_active(false);
  for (int i = 0; i < 3; ++i) at(self.wheel_colliders, i)->set_active(false);
  self.accident_smoke->set_active(true);
  self.accident_msg->set_active(true);
  disable_dashboard(*self.world());
  game(self).control_btns->set_active(false);
  self.player->set_rotation(marker->child(0).rotation());
  co_await wait(2);
  hold_vehicle(*self.world());
  co_await wait(5);
  game(self).level_complete();
}

// ---- the tags -------------------------------------------------------------------------------

using Reaction = Sequence (*)(P&, Ref<Object>);
struct TagReaction {
  std::string_view tag;
  Reaction react;
};
constexpr TagReaction kTagReactions[] = {
    {"CheckPoint", check_point},
    {"Heart", heart},
    {"TurnRight", turn_right},
    {"TurnRightOff", turn_right_off},
    {"TurnLeft", turn_left},
    {"TurnLeftOff", turn_left_off},
    {"Mode3TurnLeftMessageOff", mode3_turn_left_message_off},
    {"FailMessage", fail_message},
    {"Arrow", arrow},
    {"Again", again},
    {"Rain", rain},
    {"SeatBelt", seat_belt},
    {"DoorLaser", door_laser},
    {"hurdle", hurdle},
    {"Accident", accident},
    {"Pickup", pickup},
    {"Drop", drop},
    {"Passenger", passenger_stop},
    {"Mid_CutScene", mid_cut_scene},
    {"Finish_Point", finish_point},
};

// Every barrier hit counts, also at 0 or below, and each last hit fails the level again.
Sequence barrier_hit(P& self) {
  require_instance<LevelTimer>(self).hit_counter -= 1;
  co_await wait(1);
  if (require_instance<LevelTimer>(self).hit_counter > 0) co_return;
  game(self).control_btns->set_active(false);
  self.finish_camera->set_active(true);
  co_await wait(1.2);
  game(self).level_fail();
}
}  // namespace
}  // namespace reactions

bool PlayerCollisionControl::reacts_to(std::string_view tag) {
  for (const reactions::TagReaction& r : reactions::kTagReactions)
    if (r.tag == tag) return true;
  return false;
}

// Objects with other tags cause nothing.
void PlayerCollisionControl::on_trigger_enter(Collider& other) {
  Object& marker = other.object();
  for (const reactions::TagReaction& r : reactions::kTagReactions)
    if (marker.compare_tag(r.tag)) start_sequence(r.tag, r.react(*this, &marker));
}

void PlayerCollisionControl::on_collision_enter(Collider& other) {
  if (selection(*this).mode != 2 || !other.object().compare_tag("Barrier")) return;
  start_sequence("Barrier", reactions::barrier_hit(*this));
}

}  // namespace br
