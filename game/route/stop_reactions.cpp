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
    {5, &P::PickUp2, &P::Passenger2},
    {6, &P::Drop_Pointlevel6, nullptr},
    {7, &P::Drop_Pointlevel7, nullptr},
    {10, &P::PickUp2_10, &P::Passsenger2_10},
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
  game.musicVolume = 0;  // the seated passengers bring it back
  self.BusArrivedMessage->play();
  self.PassengerCam->set_active(true);
  chase_view_camera(*self.world()).set_enabled(false);
  game.DoorButton->set_active(true);
  game.ControlDisable();
  place_vehicle(*self.world(), stop_pose(marker));
  self.PassengerMessage->set_active(true);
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
  game.musicVolume = 0;
  self.AskingServicesMessage->play();
  self.PassengerCam->set_active(true);
  game.ControlBtns->set_active(false);
  chase_view_camera(*self.world()).set_enabled(false);
  game.DoorButton->set_active(true);
  place_vehicle(*self.world(), stop_pose(marker));
  marker->set_active(false);
  stop_vehicle(*self.world());
  co_return;
}

// No door button and no silence: the group shown walks in and its seats release the vehicle.
Sequence passenger_stop(P& self, Ref<Object> marker) {
  self.BusArrivedMessage->play();
  self.PassengerCam->set_active(true);
  chase_view_camera(*self.world()).set_enabled(false);
  require_instance<GamePlay>(self).ControlDisable();
  place_vehicle(*self.world(), stop_pose(marker));
  marker->set_active(false);
  self.PassengerMessage->set_active(true);
  stop_vehicle(*self.world());
  for (const PassengerGroup& g : kPassengerGroups) {
    if (g.level != selection(self).level_no) continue;
    at(self.DummyPassenger2, g.entry)->set_active(false);
    at(self.Passengers2, g.entry)->set_active(true);
  }
  play_door_open(*self.world());
  co_await wait(3);
  self.PassengerMessage->set_active(false);
}

}  // namespace br::reactions
