// The level-object registry's start-up and registration, and the player-vehicle helpers.
// Depends on the current selection and TruckLoad's chase camera.
#include "game/route/player_collision_control.h"

#include "engine/physics/rigidbody.h"
#include "engine/scene/registry.h"
#include "engine/core/require.h"
#include "game/level/truck_load.h"
#include "game/state/selection.h"
#include "vehicle/vehicle_controller.h"

namespace br {
namespace {
// Publishes the player vehicle's registry to the world at level start, switches on what mode 2 and
// mode 3 level 9 need, and gives route code its way to the vehicle. The helpers take only a World
// and look the registry up anew on every call, so they keep no state of their own but need a
// registry with Player or ImageFill set. The registration at the end ties field names to the
// members.
constexpr float kIndoorViewDistance = 600;
}  // namespace

void PlayerCollisionControl::start() {
  // Stored before the rest, since fill_bar below finds the registry through the world and not
  // through `this`.
  world()->state<Ref<PlayerCollisionControl>>() = this;
  if (selection(*this).mode == 2) {
    CountImage->set_active(true);
    // Overwrites the camera's authored far clipping distance; the other modes keep theirs here.
    chase_view_camera(*world()).far_clip = kIndoorViewDistance;
  }
  // Showing the bar is also what starts the drain, because OilFillBar updates only while its
  // object is active. Mode 3 level 8, for example, leaves the bar as authored.
  if (selection(*this).mode == 3 && selection(*this).level_no == 9) fill_bar(*world()).set_active(true);
}

Rigidbody& player_body(World& w) { return require_component<Rigidbody>(*require_instance<PlayerCollisionControl>(w).Player); }

VehicleController& player_controller(World& w) {
  return require_component<VehicleController>(*require_instance<PlayerCollisionControl>(w).Player);
}

Object& fill_bar(World& w) {
  // ImageFill refers to an image component, so the path goes from the component to its object and
  // then up to the parent, which is the bar itself.
  Object* bar = require_instance<PlayerCollisionControl>(w).ImageFill->object().parent();
  // An ImageFill at the top of the hierarchy has no parent; the fault stops here before the null
  // pointer is dereferenced.
  if (!bar) throw_fault("ImageFill has no parent object to show as the bar");
  return *bar;
}

namespace {
using P = PlayerCollisionControl;
// Rows made with `keep` give a type and a name but no member, so isEngineButtonPressed or
// RearCamera cannot be reached through the class.
const Registration<P> reg("PlayerCollisionControl", [](TypeBuilder<P>& t) {
  t.instance_field("Instance");
  t.field("Player", &P::Player)
      .field("Door", &P::Door)
      .field("CoinParticles", &P::CoinParticles)
      .field("PassengerCam", &P::PassengerCam)
      .field("PassengerPickUp", &P::PassengerPickUp)
      .field("DummyPickUpPassenger", &P::DummyPickUpPassenger)
      .field("DropPoint", &P::DropPoint)
      .field("isDoorPress", &P::isDoorPress)
      .keep<bool>("isEngineButtonPressed")
      .field("FinishParticles", &P::FinishParticles)
      .field("BusArrivedMessage", &P::BusArrivedMessage)
      .field("AskingServicesMessage", &P::AskingServicesMessage)
      .field("TurnLeft", &P::TurnLeft)
      .field("TurnRight", &P::TurnRight)
      .field("AgainPick", &P::AgainPick)
      .field("PassengerMessage", &P::PassengerMessage)
      .field("SeatBelt", &P::SeatBelt)
      .field("Rain", &P::Rain)
      .field("ThunderMusic", &P::ThunderMusic)
      .field("Passengers2", &P::Passengers2)
      .field("DummyPassenger2", &P::DummyPassenger2)
      .keep<Ref<Object>>("RearCamera")
      .keep<Ref<Object>>("CameraBG")
      .field("FinishCamera", &P::FinishCamera)
      .field("DoorLaser", &P::DoorLaser)
      .field("CountImage", &P::CountImage)
      .field("Clapping_DummyPassengers", &P::Clapping_DummyPassengers)
      .field("Check_PointEffect", &P::Check_PointEffect)
      .field("Mode3_Passengers", &P::Mode3_Passengers)
      .field("PickUp2", &P::PickUp2)
      .field("Passenger2", &P::Passenger2)
      .field("Drop_Pointlevel5", &P::Drop_Pointlevel5)
      .field("Drop_Pointlevel6", &P::Drop_Pointlevel6)
      .field("Drop_Pointlevel7", &P::Drop_Pointlevel7)
      .field("Wheel_Colliders", &P::Wheel_Colliders)
      .field("Bus_COM", &P::Bus_COM)
      .field("AccidentMsg", &P::AccidentMsg)
      .keep<Ref<Object>>("Accident_Camera")
      .field("AccidentSmoke", &P::AccidentSmoke)
      .field("AttachedBus", &P::AttachedBus)
      .field("FinalCutScene", &P::FinalCutScene)
      .field("ImageFill", &P::ImageFill)
      .field("PickUp2_10", &P::PickUp2_10)
      .field("Passsenger2_10", &P::Passsenger2_10)
      .field("DropPointlevel10", &P::DropPointlevel10)
      .field("RL_ColliderRadius", &P::RL_ColliderRadius)
      .field("RR_ColliderRadius", &P::RR_ColliderRadius);
});
}  // namespace

}  // namespace br
