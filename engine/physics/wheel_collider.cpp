// Registration of the wheel collider's fields.
#include "engine/physics/wheel_collider.h"

#include <BulletCollision/CollisionShapes/btCollisionShape.h>

#include "engine/scene/registry.h"

namespace br {

// Makes no Bullet shape, matching has_shape() returning false, and registers the wheel's settings
// under their scene names.
std::unique_ptr<btCollisionShape> WheelCollider::make_shape(Vec3) const { return nullptr; }

namespace {
const Registration<WheelCollider> reg("WheelCollider", [](TypeBuilder<WheelCollider>& t) {
  // Registered by hand rather than with register_collider_fields, as the sphere collider does.
  t.property<Vec3>("center", &Collider::center, &Collider::set_center);
  // A property, so its setter holds the radius at 0.01 or more; the tuning values below are plain
  // fields.
  t.property<float>("radius", &WheelCollider::radius, &WheelCollider::set_radius);
  t.field("suspension_distance", &WheelCollider::suspension_distance);
  t.field("suspension_stiffness", &WheelCollider::suspension_stiffness);
  t.field("damping", &WheelCollider::damping);
  t.field("max_force", &WheelCollider::max_force);
  t.field("friction", &WheelCollider::friction);
  t.field("role", &WheelCollider::role);
});
}  // namespace
}  // namespace br
