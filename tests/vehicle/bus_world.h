// A small driving world for vehicle tests: flat ground, physics and a four-wheeled bus
// facing +z at the origin. Depends on engine/physics and vehicle/.
#pragma once
#include <string>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "vehicle/vehicle_controller.h"

namespace br::testing {

struct BusWorld {
  World world;
  PhysicsWorld physics{world};
  Object& ground = make_ground();
  Object& bus = world.create("Bus");
  Rigidbody& body = bus.add_component<Rigidbody>();
  BoxCollider& hull = bus.add_component<BoxCollider>();
  VehicleController& vehicle = bus.add_component<VehicleController>();

  BusWorld() {
    bus.set_tag("Player");
    bus.set_position({0, 0.8f, 0});
    body.set_mass(2000);
    hull.set_size({2.4f, 1.6f, 8});
    hull.set_center({0, 1.0f, 0});
    for (float x : {-1.1f, 1.1f})
      for (float z : {-2.8f, 2.8f}) {
        Object& w = world.create("Wheel", &bus);
        w.set_local_position({x, 0, z});
        w.add_component<WheelCollider>();
      }
    vehicle.start_engine();
  }

  Object& make_ground() {
    Object& g = world.create("Ground");
    g.set_position({0, -0.5f, 0});
    g.add_component<BoxCollider>().set_size({2000, 1, 2000});
    return g;
  }

  // Runs `seconds` of 60 Hz frames.
  void run(double seconds) {
    for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) world.frame(1.0 / 60);
  }
  // Lets the bus settle on its springs.
  void settle() { run(1.5); }
};

}  // namespace br::testing
