// VehicleController: drives the bus. Wraps one Bullet raycast vehicle built from the
// WheelColliders under the object, on the Rigidbody of the object itself.
// Depends on engine/physics (PhysicsWorld, Rigidbody, WheelCollider) and Bullet.
//
// Driving input: code (on-screen controls, the console, the autopilot) sets held values with
// set_input/set_throttle/set_steer/set_brake; they stay until changed. The keyboard or game
// controller (world.input()) takes over for as long as any of its axes is not zero.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/script.h"
#include "engine/physics/wheel_collider.h"

class btRaycastVehicle;
class btRigidBody;

struct btWheelInfo;

namespace br {

class Collider;
class GroundRaycaster;
class PhysicsWorld;
class Rigidbody;

class VehicleController : public Script {
 public:
  VehicleController();
  ~VehicleController() override;

  // ---- tuning ----
  float motor_force = 9000;     // N, shared by the driven wheels
  float brake_force = 16000;    // N, shared by all wheels
  float max_steer_angle = 30;   // degrees at full steer
  // How strongly (per second) the yaw rate is pulled toward the rate the steered wheels ask
  // for: damps spins and fishtailing. 0 turns it off.
  float steer_assist = 3;
  float roll_influence = 0.1f;  // 0: no body roll from cornering forces
  // Off the throttle: the engine's drag (N, while it runs) and the tyres' rolling resistance
  // (a share of the weight) slow the vehicle down. 0 lets it roll freely.
  float engine_braking = 0;
  float rolling_resistance = 0;

  // ---- engine and speed ----
  bool engine_running() const { return engine_running_; }
  void set_engine_running(bool on) { engine_running_ = on; }
  void start_engine() { engine_running_ = true; }
  void stop_engine() { engine_running_ = false; }
  // km/h; the vehicle never goes faster, forwards or backwards.
  float max_speed() const { return max_speed_; }
  void set_max_speed(float kmh) { max_speed_ = kmh < 0 ? 0 : kmh; }
  // Forward speed in km/h; negative when reversing.
  float speed_kmh() const;

  // ---- input, each -1..1 (brake 0..1) ----
  void set_input(float throttle, float steer, float brake);
  void set_throttle(float t);
  void set_steer(float s);
  void set_brake(float b);
  float throttle() const { return throttle_; }
  float steer() const { return steer_; }
  float brake() const { return brake_; }
  void horn();
  void add_horn_listener(std::function<void()> fn) { horn_listeners_.push_back(std::move(fn)); }

  // ---- parts ----
  Rigidbody* body() const;
  // The first solid collider of the vehicle: what it touches things with.
  Collider* body_collider() const;
  bool built() const { return vehicle_ != nullptr; }
  int wheel_count() const { return static_cast<int>(wheels_.size()); }
  // Metres between the steered and the fixed axles (1 until the vehicle is built).
  float wheelbase() const { return wheelbase_; }

  void start() override;
  void update() override;

 protected:
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  class Stepper;
  struct Wheel {
    Ref<WheelCollider> collider;
    bool steers;
    bool drives;
  };
  struct Controls {
    float throttle, steer, brake;
  };

  void build();
  void tear_down();
  // The wheel's suspension, size and grip, as its collider sets them.
  static void tune(btWheelInfo& info, const WheelCollider& wc, float roll_influence);
  // Runs inside every physics step; false leaves the vehicle untouched for the step.
  bool before_step(float dt);
  void after_step(float dt);
  Controls controls() const;

  bool engine_running_ = false;
  float max_speed_ = 60;
  float throttle_ = 0, steer_ = 0, brake_ = 0;
  std::vector<std::function<void()>> horn_listeners_;

  // Created in this order, torn down in reverse.
  PhysicsWorld* physics_ = nullptr;
  btRigidBody* chassis_ = nullptr;
  std::vector<Wheel> wheels_;
  std::unique_ptr<GroundRaycaster> raycaster_;
  std::unique_ptr<btRaycastVehicle> vehicle_;
  float wheelbase_ = 1;
  float steer_angle_ = 0;  // radians applied this step
  bool warned_ = false;
  bool started_ = false;
};

}  // namespace br
