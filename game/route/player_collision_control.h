// PlayerCollisionControl: carried by the player vehicle; the registry of the level objects
// that the gameplay controller, the objective panel and the route events work on, and the
// helpers that hold, release and steer the player vehicle. Its route reactions live beside
// it in their own files. Depends on the engine, the vehicle package and the current selection.
#pragma once
#include <string_view>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/script.h"
#include "engine/ui/image.h"

namespace br {

class Rigidbody;
class VehicleController;

class PlayerCollisionControl : public Script {
 public:

  // The vehicle and its door
  Ref<Object> Player;
  Ref<Object> Door;  // animation state "Open" at stops
  Ref<Object> CoinParticles;  // template
  Ref<Object> PassengerCam;

  // Stops, by stop index: level L - 1 in mode 1, L + 9 in mode 2
  std::vector<Ref<Object>> PassengerPickUp;
  std::vector<Ref<Object>> DummyPickUpPassenger;
  std::vector<Ref<Object>> DropPoint;
  bool isDoorPress = false;
  Ref<Object> FinishParticles;
  Ref<AudioSource> BusArrivedMessage;
  Ref<AudioSource> AskingServicesMessage;

  // Hints and messages
  Ref<Object> TurnLeft;
  Ref<Object> TurnRight;
  Ref<Object> AgainPick;
  Ref<Object> PassengerMessage;
  Ref<Object> SeatBelt;
  Ref<Object> Rain;
  Ref<AudioSource> ThunderMusic;

  // "Passenger" stops of levels 5 and 6
  std::vector<Ref<Object>> Passengers2;
  std::vector<Ref<Object>> DummyPassenger2;
  Ref<Object> FinishCamera;
  std::vector<Ref<Object>> DoorLaser;
  Ref<Object> CountImage;  // shown only in mode 2
  std::vector<Ref<Object>> Clapping_DummyPassengers;
  Ref<Object> Check_PointEffect;  // template

  // Mode 3
  std::vector<Ref<Object>> Mode3_Passengers;
  Ref<Object> PickUp2;
  Ref<Object> Passenger2;
  Ref<Object> Drop_Pointlevel5;
  Ref<Object> Drop_Pointlevel6;
  Ref<Object> Drop_Pointlevel7;

  // Accident
  std::vector<Ref<Object>> Wheel_Colliders;
  Ref<Object> Bus_COM;
  Ref<Object> AccidentMsg;
  Ref<Object> AccidentSmoke;
  Ref<Object> AttachedBus;
  Ref<Object> FinalCutScene;

  // Draining bar of mode 3 level 9: its parent object is the bar shown and hidden
  Ref<Image> ImageFill;
  Ref<Object> PickUp2_10;
  Ref<Object> Passsenger2_10;
  Ref<Object> DropPointlevel10;
  Ref<Object> RL_ColliderRadius;
  Ref<Object> RR_ColliderRadius;

  void start() override;

  // Route events: each marker entered and each collider hit starts its own timed sequence
  // (game/route/marker_reactions.cpp).
  void on_trigger_enter(Collider& other) override;
  void on_collision_enter(Collider& other) override;
  // Whether a trigger volume with this tag starts a route reaction.
  static bool reacts_to(std::string_view tag);
};

// The player vehicle's rigid body and controller, through the registry's single instance.
Rigidbody& player_body(World& w);
VehicleController& player_controller(World& w);
// The draining bar of mode 3 level 9: the parent of ImageFill.
Object& fill_bar(World& w);

}  // namespace br
