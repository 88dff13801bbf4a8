// Rigidbody state and its registration; the simulation itself is the physics world's.
#include "engine/physics/rigidbody.h"

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/registry.h"

namespace br {

// Holds a body's settings and tells the physics world when they change. The setters here skip
// values that are already set, so the world hears only of real changes through changed().
// Velocities are read from the physics world when there is one and from the component's fields
// otherwise. Enabling and disabling add and remove the body.
void Rigidbody::set_mass(float kg) {
  // Keeps the mass above zero: 0, a negative value or NaN all fail the comparison and become
  // 0.0001.
  kg = kg > 1e-4f ? kg : 1e-4f;
  if (mass_ == kg) return;
  mass_ = kg;
  changed();
}

void Rigidbody::set_use_gravity(bool on) {
  if (use_gravity_ == on) return;
  use_gravity_ = on;
  changed();
}

void Rigidbody::set_kinematic(bool on) {
  if (kinematic_ == on) return;
  kinematic_ = on;
  changed();
}

void Rigidbody::set_can_sleep(bool on) {
  if (can_sleep_ == on) return;
  can_sleep_ = on;
  changed();
}

Vec3 Rigidbody::velocity() const {
  const PhysicsWorld* p = PhysicsWorld::of(world());
  return p ? p->velocity(*this) : velocity_;
}

void Rigidbody::set_velocity(Vec3 v) {
  // Stored even when a physics world takes the value too, so a velocity set without one can be
  // read back.
  velocity_ = v;
  if (auto* p = PhysicsWorld::of(world())) p->set_velocity(*this, v);
}

Vec3 Rigidbody::angular_velocity() const {
  const PhysicsWorld* p = PhysicsWorld::of(world());
  return p ? p->angular_velocity(*this) : angular_velocity_;
}

void Rigidbody::set_angular_velocity(Vec3 w) {
  angular_velocity_ = w;
  if (auto* p = PhysicsWorld::of(world())) p->set_angular_velocity(*this, w);
}

void Rigidbody::changed() {
  // The Bullet body exists only while the component is live; before that there is nothing to
  // update.
  if (!is_live()) return;
  if (auto* p = PhysicsWorld::of(world())) p->body_changed(*this);
}

void Rigidbody::on_enable() {
  if (auto* p = PhysicsWorld::of(world())) p->add_body(*this);
}

void Rigidbody::on_disable() {
  if (auto* p = PhysicsWorld::of(world())) p->remove_body(*this);
}

namespace {
// Values go through the setters, so a mass of 0 arrives as 0.0001 and a drag of -1 as 0.
const Registration<Rigidbody> reg("Rigidbody", [](TypeBuilder<Rigidbody>& t) {
  t.property<float>("mass", &Rigidbody::mass, &Rigidbody::set_mass);
  t.property<float>("drag", &Rigidbody::drag, &Rigidbody::set_drag);
  t.property<float>("angular_drag", &Rigidbody::angular_drag, &Rigidbody::set_angular_drag);
  t.property<bool>("use_gravity", &Rigidbody::use_gravity, &Rigidbody::set_use_gravity);
  t.property<bool>("is_kinematic", &Rigidbody::is_kinematic, &Rigidbody::set_kinematic);
  t.property<Vec3>("velocity", &Rigidbody::velocity, &Rigidbody::set_velocity);
  t.property<Vec3>("angular_velocity", &Rigidbody::angular_velocity, &Rigidbody::set_angular_velocity);
});
}  // namespace

}  // namespace br
