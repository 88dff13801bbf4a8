// The raycast vehicle's life (built at start, rebuilt after re-activation, torn down in reverse
// order) and its per-step control: drive, brakes, steering, the speed cap and steering assist.
#include "vehicle/vehicle_controller.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/registry.h"
#include "vehicle/ground_raycaster.h"

namespace br {
namespace {
// Builds a Bullet raycast vehicle from the wheel colliders below the object and steers it from
// inside the physics step. update() runs per frame and only checks that the built parts still
// match the scene, rebuilding when they do not. Forces are set in before_step(), Bullet moves the
// wheels, and after_step() corrects the velocities and hands the wheel poses back to the
// colliders. wheels_ and Bullet's own wheel list share one index order, which both step methods
// rely on.
constexpr float kRadian = 3.14159265358979f / 180.0f;
float clamp1(float v) { return std::clamp(v, -1.0f, 1.0f); }
}  // namespace

// Bullet calls the vehicle inside each step; this lets the controller act per step, so the
// speed cap and assist hold at every step and not only once per frame.
class VehicleController::Stepper : public btRaycastVehicle {
 public:
  Stepper(VehicleController& owner, const btVehicleTuning& tuning, btRigidBody* chassis, btVehicleRaycaster* ray)
      : btRaycastVehicle(tuning, chassis, ray), owner_(owner) {}
  // The order matters: the base call consumes the forces, brakes and steering set by
  // before_step(), and after_step() reads the contacts and wheel poses it produces.
  void updateVehicle(btScalar step) override {
    if (!owner_.before_step(static_cast<float>(step))) return;
    btRaycastVehicle::updateVehicle(step);
    owner_.after_step(static_cast<float>(step));
  }

 private:
  VehicleController& owner_;
};

// Defined here, where the types held by the unique_ptr members are complete; the header only
// forward-declares them.
VehicleController::VehicleController() = default;
VehicleController::~VehicleController() = default;

// ---- input ------------------------------------------------------------------------------

void VehicleController::set_input(float throttle, float steer, float brake) {
  set_throttle(throttle);
  set_steer(steer);
  set_brake(brake);
}
void VehicleController::set_throttle(float t) { throttle_ = clamp1(t); }
void VehicleController::set_steer(float s) { steer_ = clamp1(s); }
void VehicleController::set_brake(float b) { brake_ = std::clamp(b, 0.0f, 1.0f); }

// The takeover is for all axes at once, not axis by axis: with a held throttle of 1, steering
// alone on the keyboard gives throttle 0 until that axis returns to zero.
VehicleController::Controls VehicleController::controls() const {
  const Input& in = world()->input();
  if (in.throttle != 0 || in.steer != 0 || in.brake != 0)
    return {clamp1(in.throttle), clamp1(in.steer), std::clamp(in.brake, 0.0f, 1.0f)};
  return {throttle_, steer_, brake_};
}

void VehicleController::horn() {
  auto listeners = horn_listeners_;  // a listener may add another
  for (auto& fn : listeners) fn();
}

// ---- parts ------------------------------------------------------------------------------

Rigidbody* VehicleController::body() const { return object().get_component<Rigidbody>(); }

// Depth first: the object's own colliders come before those of its children, and a child's whole
// branch before the next child.
Collider* VehicleController::body_collider() const {
  std::function<Collider*(const Object&)> walk = [&](const Object& o) -> Collider* {
    for (auto* c : o.get_components<Collider>())
      if (c->has_shape() && !c->is_trigger()) return c;
    for (const auto& ch : o.children())
      if (Collider* c = walk(*ch)) return c;
    return nullptr;
  };
  return walk(object());
}

float VehicleController::speed_kmh() const {
  Rigidbody* rb = body();
  if (!rb) return 0;
  // Only the part of the velocity along the object's forward axis counts, so sideways sliding adds
  // nothing. 10 m/s forward gives 36 km/h.
  return dot(rb->velocity(), object().forward()) * 3.6f;
}

// ---- life -------------------------------------------------------------------------------

void VehicleController::start() {
  started_ = true;
  build();
}

void VehicleController::on_enable() {
  // Enabling before start() builds nothing; start() does the first build itself.
  if (started_) build();
}

void VehicleController::on_disable() { tear_down(); }
void VehicleController::on_destroy() { tear_down(); }

void VehicleController::update() {
  // Physics may have come after us, or the body been rebuilt elsewhere: catch up.
  Rigidbody* rb = body();
  PhysicsWorld* physics = PhysicsWorld::of(world());
  // A changed PhysicsWorld or a different Bullet body leaves the stored pointers out of date, so
  // either one forces a rebuild.
  bool stale = !built() || physics != physics_ || (rb && physics && physics->bullet_body(*rb) != chassis_);
  // The test that build() collects by: a wheel on a hidden object is still a wheel, and
  // asking for a live one rebuilt the vehicle every frame while a level hid its wheels.
  for (const auto& w : wheels_) stale = stale || !w.collider || !w.collider->enabled();
  if (stale) build();
  if (world()->input().horn) horn();
}

// Can be called at any time, since it clears the earlier vehicle first. If the body or the physics
// world is missing, built() stays false and update() tries again next frame, with the warning
// logged only once.
void VehicleController::build() {
  tear_down();
  physics_ = PhysicsWorld::of(world());
  Rigidbody* rb = body();
  chassis_ = physics_ && rb ? physics_->bullet_body(*rb) : nullptr;
  if (!chassis_) {
    if (!warned_) Log::warning("VehicleController on '" + object().name() + "': needs a Rigidbody on its object and a PhysicsWorld");
    warned_ = true;
    physics_ = nullptr;
    return;
  }
  // Bullet does not move a sleeping body, so a vehicle that fell asleep at rest would not respond
  // to the throttle.
  rb->set_can_sleep(false);

  const Vec3 origin = object().position();
  const Quat inverse = object().rotation().inverse();
  std::function<void(const Object&)> collect = [&](const Object& o) {
    for (auto* w : o.get_components<WheelCollider>())
      if (w->enabled()) wheels_.push_back({w, false, false});
    for (const auto& ch : o.children()) collect(*ch);
  };
  collect(object());

  raycaster_ = std::make_unique<GroundRaycaster>(physics_->dynamics(), *chassis_);
  btRaycastVehicle::btVehicleTuning tuning;
  vehicle_ = std::make_unique<Stepper>(*this, tuning, chassis_, raycaster_.get());
  vehicle_->setCoordinateSystem(0, 1, 2);  // x right, y up, z forward
  float front = 0, back = 0;
  int fronts = 0, backs = 0;
  // Wheels are added in the order of wheels_, so index i means the same wheel here and in Bullet.
  for (auto& w : wheels_) {
    WheelCollider& wc = *w.collider;
    // The mount point in the chassis frame, as addWheel expects; its z tells whether the wheel
    // sits ahead of the object's origin.
    const Vec3 mount = inverse.rotate(wc.object().transform_point(wc.center()) - origin);
    const bool ahead = mount.z > 0;
    // With "auto", wheels ahead steer and the others drive. A role that matches none of the names
    // does neither, but still carries and brakes.
    w.steers = wc.role == "steer" || wc.role == "both" || (wc.role == "auto" && ahead);
    w.drives = wc.role == "drive" || wc.role == "both" || (wc.role == "auto" && !ahead);
    btWheelInfo& info = vehicle_->addWheel(to_bt(mount), btVector3(0, -1, 0), btVector3(-1, 0, 0), wc.suspension_distance,
                                           wc.radius(), tuning, w.steers);
    tune(info, wc, roll_influence);
    (ahead ? front : back) += mount.z;
    ++(ahead ? fronts : backs);
  }
  // The distance between the average front and average rear mount: fronts at 3 and 3, rears at
  // -2.5 and -2.5 give 5.5. The lower bound of 0.5 and the fallback of 3 keep after_step() from
  // dividing by zero.
  wheelbase_ = fronts && backs ? std::max(0.5f, front / fronts - back / backs) : 3.0f;
  physics_->dynamics().addAction(vehicle_.get());
}

void VehicleController::tear_down() {
  // The dynamics world keeps a bare pointer to the action, so it must be removed before the
  // vehicle is freed. The comparison avoids touching a physics world that is no longer the current
  // one. A second call, as when destroy follows disable, finds nothing to do.
  if (vehicle_ && physics_ && PhysicsWorld::of(world()) == physics_) physics_->dynamics().removeAction(vehicle_.get());
  vehicle_.reset();
  raycaster_.reset();
  wheels_.clear();
  chassis_ = nullptr;
  physics_ = nullptr;
}

// ---- each physics step ------------------------------------------------------------------

void VehicleController::tune(btWheelInfo& info, const WheelCollider& wc, float roll_influence) {
  info.m_wheelsRadius = wc.radius();
  info.m_suspensionRestLength1 = wc.suspension_distance;
  // Bullet wants this one in centimetres: 0.3 m becomes 30.
  info.m_maxSuspensionTravelCm = wc.suspension_distance * 100;
  info.m_suspensionStiffness = wc.suspension_stiffness;
  info.m_wheelsDampingCompression = wc.damping;
  info.m_wheelsDampingRelaxation = wc.damping;
  info.m_maxSuspensionForce = wc.max_force;
  info.m_frictionSlip = wc.friction;
  info.m_rollInfluence = roll_influence;
}

bool VehicleController::before_step(float dt) {
  Rigidbody* rb = body();
  // A held vehicle gets nothing: no force, no suspension, no assist.
  if (!rb || rb->is_kinematic()) return false;
  const Controls in = controls();
  const float speed = static_cast<float>(chassis_->getLinearVelocity().dot(to_bt(object().forward())));
  const float cap = max_speed_ / 3.6f;
  float drive = engine_running_ ? in.throttle : 0.0f;
  // A positive product means the throttle pushes the way the vehicle already moves. Opposite
  // throttle still works at the cap, so it can slow the vehicle.
  if (drive * speed > 0 && std::fabs(speed) >= cap) drive = 0;  // at the cap: no more push that way

  int driven = 0;
  for (const auto& w : wheels_) driven += w.drives ? 1 : 0;
  // Bullet stores the inverse mass, which is 0 for a body that cannot be moved.
  const float mass = chassis_->getInvMass() > 0 ? static_cast<float>(1 / chassis_->getInvMass()) : 0;
  // In newtons: a resistance of 0.01 on 8000 kg gives about 785, plus the engine's drag while it
  // runs.
  const float coasting = rolling_resistance * mass * 9.81f + (engine_running_ ? engine_braking : 0);
  steer_angle_ = in.steer * max_steer_angle * kRadian;
  const int n = static_cast<int>(wheels_.size());
  for (int i = 0; i < n; ++i) {
    const Wheel& w = wheels_[static_cast<std::size_t>(i)];
    btWheelInfo& info = vehicle_->getWheelInfo(i);
    const WheelCollider* live = w.collider.get();
    if (!live) continue;  // gone since the last frame; the next update rebuilds
    tune(info, *live, roll_influence);
    // Any brake input cuts the drive and replaces coasting. Full brake of 16000 N at a step of
    // 1/60 s over four wheels is about 66.7 per wheel. Coasting applies whenever drive is 0, which
    // includes a stopped engine and the speed cap.
    const bool braking = in.brake > 0;
    // The force is split evenly: 9000 N at full throttle over two driven wheels is 4500 each. The
    // test of `driven` guards the division.
    vehicle_->applyEngineForce(w.drives && !braking && driven ? motor_force * drive / driven : 0, i);
    // Bullet takes the brake as the largest stopping impulse of one step.
    vehicle_->setBrake((braking ? brake_force * in.brake : drive == 0 ? coasting : 0) * dt / n, i);
    vehicle_->setSteeringValue(w.steers ? steer_angle_ : 0, i);
  }
  return true;
}

void VehicleController::after_step(float dt) {
  btVector3 v = chassis_->getLinearVelocity();
  const btScalar cap = max_speed_ / 3.6f;
  // Only horizontal speed is capped, so falling is not slowed. At a cap of 16.67 m/s, (12, -3, 16)
  // has a flat length of 20 and becomes about (10, -3, 13.3).
  const btVector3 flat(v.x(), 0, v.z());
  if (flat.length2() > cap * cap) {
    const btVector3 capped = flat * (cap / flat.length());
    chassis_->setLinearVelocity(btVector3(capped.x(), v.y(), capped.z()));
  }

  bool grounded = false;
  const int n = static_cast<int>(wheels_.size());
  for (int i = 0; i < n; ++i) {
    const btWheelInfo& info = vehicle_->getWheelInfo(i);
    grounded = grounded || info.m_raycastInfo.m_isInContact;
    const btTransform& t = info.m_worldTransform;
    if (WheelCollider* wc = wheels_[static_cast<std::size_t>(i)].collider.get())
      wc->set_state(
        info.m_raycastInfo.m_isInContact, static_cast<float>(info.m_steering) / kRadian, from_bt(t.getOrigin()),
        from_bt(t.getRotation()));
  }
  // One wheel in contact is enough; in the air the spin is left alone.
  if (grounded && steer_assist > 0) {
    const btVector3 up = chassis_->getWorldTransform().getBasis().getColumn(1);
    const float speed = static_cast<float>(chassis_->getLinearVelocity().dot(to_bt(object().forward())));
    // The yaw rate of a vehicle rolling without slip: 10 m/s at 30 degrees with a wheelbase of 5
    // gives about 1.15 rad/s. Reversing flips the sign.
    const float wanted = speed * std::tan(steer_angle_) / wheelbase_;
    btVector3 w = chassis_->getAngularVelocity();
    const float yaw = static_cast<float>(w.dot(up));
    // An assist of 3 at 1/60 s closes 5% of the gap per step. The limit of 1 stops long steps or
    // high values from overshooting the wanted rate.
    const float pull = std::min(1.0f, steer_assist * dt);
    // Adds spin about the vehicle's up axis only, so pitch and roll rates stay as they were.
    chassis_->setAngularVelocity(w + up * ((wanted - yaw) * pull));
  }
}

namespace {
const Registration<VehicleController> reg("VehicleController", [](TypeBuilder<VehicleController>& t) {
  t.field("motor_force", &VehicleController::motor_force);
  t.field("brake_force", &VehicleController::brake_force);
  t.field("max_steer_angle", &VehicleController::max_steer_angle);
  t.field("steer_assist", &VehicleController::steer_assist);
  t.field("roll_influence", &VehicleController::roll_influence);
  t.field("engine_braking", &VehicleController::engine_braking);
  t.field("rolling_resistance", &VehicleController::rolling_resistance);
  // These properties go through the setters, so values set this way are limited as in code; the
  // fields above are bound straight to the members.
  t.property<float>("max_speed", &VehicleController::max_speed, &VehicleController::set_max_speed);
  t.property<bool>("engine_running", &VehicleController::engine_running, &VehicleController::set_engine_running);
  t.property<float>("throttle", &VehicleController::throttle, &VehicleController::set_throttle);
  t.property<float>("steer", &VehicleController::steer, &VehicleController::set_steer);
  t.property<float>("brake", &VehicleController::brake, &VehicleController::set_brake);
  t.op("start_engine", &VehicleController::start_engine);
  t.op("stop_engine", &VehicleController::stop_engine);
  t.op("horn", &VehicleController::horn);
  t.op("set_throttle", &VehicleController::set_throttle);
  t.op("set_steer", &VehicleController::set_steer);
  t.op("set_brake", &VehicleController::set_brake);
});
}  // namespace

}  // namespace br
