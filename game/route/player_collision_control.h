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
  Ref<Object> player;
  Ref<Object> door;  // animation state "Open" at stops
  Ref<Object> coin_particles;  // template
  Ref<Object> passenger_cam;

  // Stops, by stop index: level L - 1 in mode 1, L + 9 in mode 2
  std::vector<Ref<Object>> passenger_pick_up;
  std::vector<Ref<Object>> dummy_pick_up_passenger;
  std::vector<Ref<Object>> drop_point;
  bool is_door_press = false;
  Ref<Object> finish_particles;
  Ref<AudioSource> bus_arrived_message;
  Ref<AudioSource> asking_services_message;

  // Hints and messages
  Ref<Object> turn_left;
  Ref<Object> turn_right;
  Ref<Object> again_pick;
  Ref<Object> passenger_message;
  Ref<Object> seat_belt;
  Ref<Object> rain;
  Ref<AudioSource> thunder_music;

  // "Passenger" stops of levels 5 and 6
  std::vector<Ref<Object>> passengers2;
  std::vector<Ref<Object>> dummy_passenger2;
  Ref<Object> finish_camera;
  std::vector<Ref<Object>> door_laser;
  Ref<Object> count_image;  // shown only in mode 2
  std::vector<Ref<Object>> clapping_dummy_passengers;
  Ref<Object> check_point_effect;  // template

  // Mode 3
  std::vector<Ref<Object>> mode3_passengers;
  Ref<Object> pick_up2;
  Ref<Object> passenger2;
  Ref<Object> drop_point_level5;
  Ref<Object> drop_point_level6;
  Ref<Object> drop_point_level7;

  // Accident
  std::vector<Ref<Object>> wheel_colliders;
  Ref<Object> bus_com;
  Ref<Object> accident_msg;
  Ref<Object> accident_smoke;
  Ref<Object> attached_bus;
  Ref<Object> final_cut_scene;

  // Draining bar of mode 3 level 9: its parent object is the bar shown and hidden
  Ref<Image> image_fill;
  Ref<Object> pick_up2_10;
  Ref<Object> passenger2_10;
  Ref<Object> drop_point_level10;
  Ref<Object> rl_collider_radius;
  Ref<Object> rr_collider_radius;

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
