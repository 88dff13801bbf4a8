// Collider plumbing: entering and leaving the physics world with the object's activity.
#include "engine/physics/collider.h"

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace br {

void Collider::set_trigger(bool on) {
  if (trigger_ == on) return;
  trigger_ = on;
  // A collider that turns into a trigger (or back) starts over: its old contacts end silently.
  if (!is_live()) return;
  if (auto* p = PhysicsWorld::of(world())) {
    p->remove_collider(*this);
    p->add_collider(*this);
  }
}

void Collider::set_center(Vec3 c) {
  if (center_ == c) return;
  center_ = c;
  shape_changed();
}

Rigidbody* Collider::attached_rigidbody() const {
  for (const Object* o = &object(); o; o = o->parent())
    if (auto* rb = o->get_component<Rigidbody>()) return rb;
  return nullptr;
}

void Collider::on_enable() {
  if (auto* p = PhysicsWorld::of(world())) p->add_collider(*this);
}

void Collider::on_disable() {
  if (auto* p = PhysicsWorld::of(world())) p->remove_collider(*this);
}

void Collider::shape_changed() {
  if (!is_live()) return;
  if (auto* p = PhysicsWorld::of(world())) p->refresh_collider(*this);
}

}  // namespace br
