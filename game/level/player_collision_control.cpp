// The level-object registry's start-up and registration, and the player-vehicle helpers.
// Depends on the current selection and TruckLoad's chase camera.
#include "game/level/player_collision_control.h"

#include "engine/physics/rigidbody.h"
#include "engine/scene/registry.h"
#include "engine/core/require.h"
#include "game/level/truck_load.h"
#include "game/state/selection.h"
#include "vehicle/vehicle_controller.h"

namespace br {
namespace {
// Publishes the player vehicle's script as the world's single instance and switches on the extras
// that some modes need. The free helpers go through that instance to reach the vehicle's rigid
// body, its controller and the draining bar, so other scripts need no reference of their own. All
// of them therefore depend on start() having run first.
constexpr float kIndoorViewDistance = 600;
}  // namespace

// The instance has to be published before anything else here, because fill_bar() below looks it up
// again through the world instead of using this object.
void PlayerCollisionControl::start() {
  world()->state<Ref<PlayerCollisionControl>>() = this;
  if (selection(*this).mode == 2) {
    count_image->set_active(true);
    // TruckLoad publishes itself in on_awake, so its camera can already be looked up at this
    // point.
    chase_view_camera(*world()).far_clip = kIndoorViewDistance;
  }
  if (selection(*this).mode == 3 && selection(*this).level_no == 9) fill_bar(*world()).set_active(true);
}

// Call this only once start() has published the registry; player must be set and carry a
// Rigidbody. The component is looked up anew on each call, so no reference is cached here.
Rigidbody& player_body(World& w) { return require_component<Rigidbody>(*require_instance<PlayerCollisionControl>(w).player); }

VehicleController& player_controller(World& w) {
  return require_component<VehicleController>(*require_instance<PlayerCollisionControl>(w).player);
}

Object& fill_bar(World& w) {
  // ImageFill is only the part inside the bar, so the parent is returned and callers show or hide
  // the whole bar with one call. A root object has no parent, which ends in the fault below and
  // not in a null dereference.
  Object* bar = require_instance<PlayerCollisionControl>(w).image_fill->object().parent();
  if (!bar) throw_fault("ImageFill has no parent object to show as the bar");
  return *bar;
}

namespace {
using P = PlayerCollisionControl;
// The members come from the five base structs, so a member name must be unique across them; a
// duplicate would make &P::name ambiguous and stop the build. The strings are independent of the
// member names and may differ in spelling, as "Passsenger2_10" does from passenger2_10, so
// renaming a member must leave its string alone.
const Registration<P> reg("PlayerCollisionControl", [](TypeBuilder<P>& t) {
  t.instance_field("Instance");
  t.field("Player", &P::player)
      .field("Door", &P::door)
      .field("CoinParticles", &P::coin_particles)
      .field("PassengerCam", &P::passenger_cam)
      .field("PassengerPickUp", &P::passenger_pick_up)
      .field("DummyPickUpPassenger", &P::dummy_pick_up_passenger)
      .field("DropPoint", &P::drop_point)
      .field("isDoorPress", &P::is_door_press)
      .keep<bool>("isEngineButtonPressed")
      .field("FinishParticles", &P::finish_particles)
      .field("BusArrivedMessage", &P::bus_arrived_message)
      .field("AskingServicesMessage", &P::asking_services_message)
      .field("TurnLeft", &P::turn_left)
      .field("TurnRight", &P::turn_right)
      .field("AgainPick", &P::again_pick)
      .field("PassengerMessage", &P::passenger_message)
      .field("SeatBelt", &P::seat_belt)
      .field("Rain", &P::rain)
      .field("ThunderMusic", &P::thunder_music)
      .field("Passengers2", &P::passengers2)
      .field("DummyPassenger2", &P::dummy_passenger2)
      .keep<Ref<Object>>("RearCamera")
      .keep<Ref<Object>>("CameraBG")
      .field("FinishCamera", &P::finish_camera)
      .field("DoorLaser", &P::door_laser)
      .field("CountImage", &P::count_image)
      .field("Clapping_DummyPassengers", &P::clapping_dummy_passengers)
      .field("Check_PointEffect", &P::check_point_effect)
      .field("Mode3_Passengers", &P::mode3_passengers)
      .field("PickUp2", &P::pick_up2)
      .field("Passenger2", &P::passenger2)
      .field("Drop_Pointlevel5", &P::drop_point_level5)
      .field("Drop_Pointlevel6", &P::drop_point_level6)
      .field("Drop_Pointlevel7", &P::drop_point_level7)
      .field("Wheel_Colliders", &P::wheel_colliders)
      .field("Bus_COM", &P::bus_com)
      .field("AccidentMsg", &P::accident_msg)
      .keep<Ref<Object>>("Accident_Camera")
      .field("AccidentSmoke", &P::accident_smoke)
      .field("AttachedBus", &P::attached_bus)
      .field("FinalCutScene", &P::final_cut_scene)
      .field("ImageFill", &P::image_fill)
      .field("PickUp2_10", &P::pick_up2_10)
      .field("Passsenger2_10", &P::passenger2_10)
      .field("DropPointlevel10", &P::drop_point_level10)
      .field("RL_ColliderRadius", &P::rl_collider_radius)
      .field("RR_ColliderRadius", &P::rr_collider_radius);
});
}  // namespace

}  // namespace br
