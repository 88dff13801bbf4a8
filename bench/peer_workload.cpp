// A fixed, content-free workload that another engine can rebuild object for object, so
// the two frame costs compare as a ratio: a floor, 500 static boxes, 30 barriers, 50
// counting triggers, a 2000 kg raycast-wheel bus driven by a fixed rule every physics step,
// 2,000 scripted objects and 1,000 waiting sequences; 120 warm-up and 3,000 measured frames.
// Prints: frames=3000 mean_us_per_frame=X triggers_entered=N z=Z
// Usage: peer_workload [--physics-only] [--seed N]
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "vehicle/vehicle_controller.h"
#include "bench/standard_workload.h"
#include "bench/workload_scripts.h"

using namespace br;

namespace {

using ::bench::workload::kFrame;
using ::bench::workload::kMeasured;
using ::bench::workload::kWarmup;

// Builds the shared static world in the engine, adds a four-wheeled bus and, unless physics_only
// is set, the scripted objects and sleepers, then times the measured frames after a warm-up.
// DrivingRule is registered with the Bullet world and feeds throttle and steering to the
// VehicleController from inside the physics step. The trigger boxes share one static counter,
// which main prints with the bus's final z beside the mean frame cost.
struct TriggerCounter : Script {
  static inline long entered = 0;
  void on_trigger_enter(Collider&) override { ++entered; }
};

// The driving rule runs inside every physics step, ahead of the vehicle's own action.
class DrivingRule : public btActionInterface {
 public:
  explicit DrivingRule(VehicleController& bus) : bus_(bus) {}
  void updateAction(btCollisionWorld*, btScalar) override {
    const Object& o = bus_.object();
    // Without a Rigidbody the speed counts as zero, so the rule would ask for full throttle.
    auto* rb = o.get_component<Rigidbody>();
    const Vec3 v = rb ? rb->velocity() : Vec3{};
    const float speed = v.length();
    const float x = o.position().x;
    const float fx = o.forward().x;
    // Steers back to the line x = 0: the first term answers the sideways offset, the second the
    // heading, and both vanish when the bus is on the line and facing along it. At x = 2 and fx =
    // 0.1 the angle is -0.16 - 0.15 = -0.31 radians; at x = 10 it is held at -0.4.
    const float angle = std::clamp(-0.08f * x - 1.5f * fx, -0.4f, 0.4f);
    // Dividing by the clamp limit gives a steering input from -1 to 1, so -0.31 becomes -0.775.
    // The 0.4 must agree with max_steer_angle in main.
    bus_.set_input(speed < 20.0f ? 1.0f : 0.0f, angle / 0.4f, 0);
  }
  void debugDraw(btIDebugDraw*) override {}

 private:
  VehicleController& bus_;
};

Object& static_box(World& w, Vec3 position, Vec3 size, bool trigger = false) {
  Object& o = w.create("box");
  o.set_position(position);
  auto& c = o.add_component<BoxCollider>();
  c.set_size(size);
  if (trigger) c.set_trigger(true);
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = ::bench::workload::parse(argc, argv, "peer_workload");
  if (!options) return 2;
  Log::set_echo(false);
  World world;
  PhysicsWorld physics(world);

  ::bench::workload::static_boxes(options->seed, [&](float x, float y, float z, float w, float h, float d, bool trigger) {
    Object& o = static_box(world, {x, y, z}, {w, h, d}, trigger);
    if (trigger) o.add_component<TriggerCounter>();
  });

  Object& bus = world.create("bus");
  bus.set_position({0, 2, 0});
  auto& rb = bus.add_component<Rigidbody>();
  rb.set_mass(2000);
  rb.set_drag(0);
  rb.set_angular_drag(0);
  bus.add_component<BoxCollider>().set_size({2.5f, 1.2f, 12});
  for (Vec3 p : {Vec3{-1.1f, -0.4f, 4}, Vec3{1.1f, -0.4f, 4}, Vec3{-1.1f, -0.4f, -4}, Vec3{1.1f, -0.4f, -4}}) {
    Object& wheel = world.create("wheel", &bus);
    wheel.set_local_position(p);
    auto& wc = wheel.add_component<WheelCollider>();
    wc.set_radius(0.5f);
    wc.suspension_stiffness = 50;
    wc.max_force = 30000;
    wc.role = p.z > 0 ? "steer" : "drive";
  }
  auto& vc = bus.add_component<VehicleController>();
  vc.motor_force = 8000;
  // The same 0.4 radians as the rule's clamp, in degrees: about 22.9.
  vc.max_steer_angle = 0.4f * 180.0f / 3.14159265f;
  vc.steer_assist = 0;
  vc.set_max_speed(1000);
  vc.start_engine();
  DrivingRule rule(vc);
  // Bullet keeps only the pointer, so the rule must stay alive until removeAction below.
  physics.dynamics().addAction(&rule);

  if (!options->physics_only) {
    for (int i = 0; i < 2000; ++i) world.create("scripted").add_component<br::bench::FrameCounter>();
    // The run lasts 3,120 frames of 1/60 s, or 52 simulated seconds, so the sleepers' 100,000 s
    // wait does not end within it.
    for (int i = 0; i < 1000; ++i) world.create("sleeper").add_component<br::bench::Sleeper>().start_sleeping();
  }

  for (int i = 0; i < kWarmup; ++i) world.frame(kFrame);
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kMeasured; ++i) world.frame(kFrame);
  auto t1 = std::chrono::steady_clock::now();
  physics.dynamics().removeAction(&rule);
  const double us = std::chrono::duration<double, std::micro>(t1 - t0).count() / kMeasured;
  // The trigger count and z include the warm-up; only the time is limited to the measured frames.
  std::printf("frames=%d mean_us_per_frame=%.2f triggers_entered=%ld z=%.2f\n", kMeasured, us, TriggerCounter::entered,
              bus.position().z);
  return 0;
}
