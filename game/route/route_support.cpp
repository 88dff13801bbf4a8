// The shared route steps, through the registry's and the controller's single instances.
#include "game/route/route_support.h"

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "game/level/game_play.h"
#include "engine/core/require.h"
#include "game/level/player_collision_control.h"
#include "game/state/selection.h"
#include "vehicle/dashboard_display.h"
#include "vehicle/vehicle_controller.h"

namespace br {

// Route sequences call these steps to hold, place and release the vehicle, open its door and hand
// control back. Each looks its objects up through the world when called, so nothing is cached
// between calls. Holding is a plain switch, not a count: one release undoes any number of holds.
void hold_vehicle(World& w) { player_body(w).set_kinematic(true); }
void release_vehicle(World& w) { player_body(w).set_kinematic(false); }

void offer_engine_start(World& w) {
  // Only ever shows the button; with the engine running, its current state is left alone.
  if (!player_controller(w).engine_running()) require_instance<GamePlay>(w).engine_button->set_active(true);
}

// The finishes and the mid-route scene hold the vehicle first, so physics does not carry it off
// the pose.
void place_vehicle(World& w, const Object& pose) {
  Object& player = *require_instance<PlayerCollisionControl>(w).player;
  player.set_position(pose.position());
  player.set_rotation(pose.rotation());
}

void play_door_open(World& w) { play_state(*require_instance<PlayerCollisionControl>(w).door, "Open"); }

void open_door(World& w) {
  play_door_open(w);
  require_instance<GamePlay>(w).door_music->play();
}

void disable_dashboard(const World& world) {
  auto* dashboard = world.find_first<DashboardDisplay>();
  if (!dashboard) throw_fault("the scene has no active dashboard display to switch off");
  dashboard->set_enabled(false);
}

Animator& animator_of(const Object& o) { return require_component<Animator>(o); }
void play_state(const Object& o, const std::string& state) { animator_of(o).play(state); }

bool boarding_returns_controls(World& w) {
  const Selection& s = selection(w);
  const int level = s.level_no;
  if (s.mode == 1) return true;
  // Mode 3 level 5 gives true and level 4 false; mode 2 is false at every level.
  return s.mode == 3 && (level == 5 || level == 6 || level == 7 || level == 10);
}

}  // namespace br
