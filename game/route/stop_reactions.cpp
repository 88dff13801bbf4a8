// The stops: "Pickup" and "Drop" hold the vehicle at the stop pose for the door button,
// "Passenger" opens the door by itself and shows the waiting group. The walkers release the
// vehicle again. Depends on GamePlay, the chase view's camera and the vehicle package.
#include "engine/audio/audio_source.h"
#include "engine/core/require.h"
#include "engine/render/components.h"
#include "game/level/game_play.h"
#include "game/level/truck_load.h"
#include "game/route/marker_reactions.h"
#include "game/route/route_support.h"
#include "game/state/selection.h"
#include "vehicle/vehicle_controller.h"

namespace br::reactions {
namespace {
using P = PlayerCollisionControl;

// Mode 3: the objects a "Pickup" stop shows, by level (the second pickup, the drop markers).
struct Mode3Pickup {
  int level;
  Ref<Object> P::*first;
  Ref<Object> P::*second;  // nullptr: none
};
constexpr Mode3Pickup kMode3Pickups[] = {
    {5, &P::pick_up2, &P::passenger2},
    {6, &P::drop_point_level6, nullptr},
    {7, &P::drop_point_level7, nullptr},
    {10, &P::pick_up2_10, &P::passenger2_10},
};

// "Passenger" stops of levels 5 and 6, in any mode: entry of Passengers2 and DummyPassenger2.
struct PassengerGroup {
  int level, entry;
};
constexpr PassengerGroup kPassengerGroups[] = {{5, 0}, {6, 1}};

Object& stop_pose(const Ref<Object>& marker) { return marker->child(0); }

void stop_vehicle(World& w) {
  hold_vehicle(w);
  player_controller(w).stop_engine();
}
}  // namespace

Sequence pickup(P& self, Ref<Object> marker) {
  GamePlay& game = require_instance<GamePlay>(self);
  game.music_volume = 0;  // the seated passengers bring it back
  self.bus_arrived_message->play();
  self.passenger_cam->set_active(true);
  chase_view_camera(*self.world()).set_enabled(false);
  game.door_button->set_active(true);
  game.control_disable();
  place_vehicle(*self.world(), stop_pose(marker));
  self.passenger_message->set_active(true);
  stop_vehicle(*self.world());
  if (selection(self).mode == 3)
    for (const Mode3Pickup& p : kMode3Pickups) {
      if (p.level != selection(self).level_no) continue;
      (self.*p.first)->set_active(true);
      if (p.second) (self.*p.second)->set_active(true);
    }
  marker->set_active(false);
  co_return;
}

// The package's button and dashboard components are left as they are; only the group of
// controls is hidden.
Sequence drop(P& self, Ref<Object> marker) {
  GamePlay& game = require_instance<GamePlay>(self);
  game.music_volume = 0;
  self.asking_services_message->play();
  self.passenger_cam->set_active(true);
  game.control_btns->set_active(false);
  chase_view_camera(*self.world()).set_enabled(false);
  game.door_button->set_active(true);
  place_vehicle(*self.world(), stop_pose(marker));
  marker->set_active(false);
  stop_vehicle(*self.world());
  co_return;
}

// No door button and no silence: the group shown walks in and its seats release the vehicle.
Sequence passenger_stop(P& self, Ref<Object> marker) {
  self.bus_arrived_message->play();
  self.passenger_cam->set_active(true);
  chase_view_camera(*self.world()).set_enabled(false);
  require_instance<GamePlay>(self).control_disable();
  place_vehicle(*self.world(), stop_pose(marker));
  marker->set_active(false);
  self.passenger_message->set_active(true);
  stop_vehicle(*self.world());
  for (const PassengerGroup& g : kPassengerGroups) {
    if (g.level != selection(self).level_no) continue;
    at(self.dummy_passenger2, g.entry)->set_active(false);
    at(self.passengers2, g.entry)->set_active(true);
  }
  play_door_open(*self.world());
  co_await wait(3);
  self.passenger_message->set_active(false);
}

}  // namespace br::reactions
