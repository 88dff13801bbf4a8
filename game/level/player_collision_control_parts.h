// The level objects that the player vehicle's script holds, one struct per concern: the
// vehicle and its door, the stops, the hints and messages on the way, the mode-3 passengers
// and stops, and the accident and draining-bar levels. PlayerCollisionControl is made of them.
#pragma once
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"

namespace br {

struct VehicleObjects {
  Ref<Object> player;
  Ref<Object> door;  // animation state "Open" at stops
  Ref<Object> passenger_cam;
  Ref<Object> finish_camera;
  Ref<Object> coin_particles;      // template
  Ref<Object> check_point_effect;  // template
  Ref<Object> finish_particles;
  Ref<Object> count_image;  // shown only in mode 2
  bool is_door_press = false;
};

// Stops, by stop index: level L - 1 in mode 1, L + 9 in mode 2; the "Passenger" stops of
// levels 5 and 6.
struct StopObjects {
  std::vector<Ref<Object>> passenger_pick_up;
  std::vector<Ref<Object>> dummy_pick_up_passenger;
  std::vector<Ref<Object>> drop_point;
  std::vector<Ref<Object>> passengers2;
  std::vector<Ref<Object>> dummy_passenger2;
  std::vector<Ref<Object>> clapping_dummy_passengers;
  Ref<AudioSource> bus_arrived_message;
  Ref<AudioSource> asking_services_message;
};

struct RouteHints {
  Ref<Object> turn_left;
  Ref<Object> turn_right;
  Ref<Object> again_pick;
  Ref<Object> passenger_message;
  Ref<Object> seat_belt;
  Ref<Object> rain;
  Ref<AudioSource> thunder_music;
  std::vector<Ref<Object>> door_laser;
};

struct Mode3Objects {
  std::vector<Ref<Object>> mode3_passengers;
  Ref<Object> pick_up2;
  Ref<Object> passenger2;
  Ref<Object> drop_point_level5;
  Ref<Object> drop_point_level6;
  Ref<Object> drop_point_level7;
  Ref<Object> pick_up2_10;
  Ref<Object> passenger2_10;
  Ref<Object> drop_point_level10;
};

// The accident level and the attached bus of level 8.
struct AccidentObjects {
  std::vector<Ref<Object>> wheel_colliders;
  Ref<Object> bus_com;
  Ref<Object> accident_msg;
  Ref<Object> accident_smoke;
  Ref<Object> attached_bus;
  Ref<Object> final_cut_scene;
  Ref<Object> rl_collider_radius;
  Ref<Object> rr_collider_radius;
  // The draining bar of mode 3 level 9: its parent object is the bar shown and hidden.
  Ref<Image> image_fill;
};

}  // namespace br
