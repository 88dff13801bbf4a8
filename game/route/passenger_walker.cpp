// The walkers' path following, their closing sequences and their registration.
// Depends on GamePlay (controls, music, LevelComplete), the registry and the vehicle package.
#include "game/route/passenger_walker.h"

#include "engine/core/world.h"
#include "engine/render/components.h"
#include "engine/scene/registry.h"
#include "game/level/game_play.h"
#include "engine/core/require.h"
#include "game/level/truck_load.h"
#include "game/level/player_collision_control.h"
#include "game/route/route_support.h"
#include "game/state/selection.h"
#include "vehicle/dashboard_display.h"
#include "vehicle/on_screen_buttons.h"
#include "vehicle/vehicle_controller.h"

namespace br {
namespace {
// A point this close counts as reached; walkers turn early by as much at corners.
constexpr float kArrival = 0.2f;

bool within_arrival(const Object& a, const Object& b) { return distance(a.position(), b.position()) <= kArrival; }
}  // namespace

// ---- walking --------------------------------------------------------------------------------

void PassengerWalker::start() {
  destination = at(points, 0);
  pick();
  counter = 0;
}

void PassengerWalker::pick() {
  play_state(object(), "Walk");
  is_walking = true;
}

void PassengerWalker::update() {
  if (is_walking) walk(world()->time().delta);
  Object& self = object();
  if (within_arrival(self, *destination) && counter <= static_cast<int>(points.size()) - 2) {
    destination = at(points, counter + 1);
    ++counter;
  }
  const Object& last = *at(points, static_cast<long long>(points.size()) - 1);
  if (within_arrival(self, last)) {
    is_walking = false;
    self.set_position(passenger_point->position());
    self.set_rotation(passenger_point->rotation());
    play_state(self, arrival_state());
    start_sequence("DisableCutScene", disable_cut_scene());
  }
}

// Lands on the destination rather than passing it, then faces it (keeping the heading once
// standing on it, where there is nothing to face).
void PassengerWalker::walk(float dt) {
  Object& self = object();
  const Vec3 from = self.position();
  const Vec3 target = destination->position();
  const Vec3 to = target - from;
  const float left = to.length();
  const float step = speed * dt;
  const Vec3 next = left <= step || left == 0 ? target : from + to * (step / left);
  self.set_position(next);
  const Vec3 facing = target - next;
  if (facing.length() > 1e-6f) self.set_rotation(look_rotation(facing));
}

// ---- closing sequences ----------------------------------------------------------------------

// Each passenger of a group runs this at its own arrival, so the release, the attachment and
// the restart repeat once per passenger.
Sequence PassengerPick::disable_cut_scene() {
  co_await wait(2);
  world()->time().scale = 1;
  co_await wait(1);
  release_vehicle(*world());
  Object* group = object().parent();
  if (!group) throw_fault("'" + object().name() + "' has no passenger group to seat in the vehicle");
  group->set_parent(&*require_instance<PlayerCollisionControl>(*world()).player);
  GamePlay& game = require_instance<GamePlay>(*world());
  if (boarding_returns_controls(*world())) {
    game.control_btns->set_active(true);
    require_component<DashboardDisplay>(*game.drive_canvas).set_enabled(true);
    require_component<OnScreenButtons>(*game.drive_canvas).set_enabled(true);
    require_instance<PlayerCollisionControl>(*world()).passenger_cam->set_active(false);
    chase_view_camera(*world()).set_enabled(true);
    player_controller(*world()).start_engine();
  }
  offer_engine_start(*world());
  game.music_volume = 1;
}

// Every alighting passenger completes the level again, and so pays again.
Sequence PassengerDrop::disable_cut_scene() {
  const int level = selection(*this).level_no;
  require_instance<GamePlay>(*world()).music->object().set_active(level != 2 && level != 6);
  require_instance<PlayerCollisionControl>(*world()).finish_particles->set_active(true);
  require_instance<PlayerCollisionControl>(*world()).passenger_cam->set_active(false);
  co_await wait(0);
  world()->time().scale = 1;
  require_instance<GamePlay>(*world()).level_complete();
  set_enabled(false);
}

// ---- switching ------------------------------------------------------------------------------

void board_passenger(const Object& passenger) { require_component<PassengerPick>(passenger).set_enabled(true); }

void switch_to_alighting(const Object& passenger) {
  require_component<PassengerPick>(passenger).set_enabled(false);
  require_component<PassengerDrop>(passenger).set_enabled(true);
}

// ---- registration ---------------------------------------------------------------------------

namespace {
using W = PassengerWalker;

// Both walkers carry the same fields in the same order.
template <class T>
void describe_walker(TypeBuilder<T>& t) {
  t.template field<std::vector<Ref<Object>>>("points", &W::points)
      .template field<float>("speed", &W::speed)
      .readonly("counter", &W::point_index)
      .readonly("iswalk", &W::walking)
      .readonly("destination", &W::destination_point)
      .template field<Ref<Object>>("Passenger_Point", &W::passenger_point);
  t.op("pick", &W::pick);
}

const Registration<PassengerPick> pick_reg("PassengerPick", [](TypeBuilder<PassengerPick>& t) { describe_walker(t); });
const Registration<PassengerDrop> drop_reg("PassengerDrop", [](TypeBuilder<PassengerDrop>& t) { describe_walker(t); });
}  // namespace

}  // namespace br
