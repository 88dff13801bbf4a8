// Sphere shape and its registration (fields is_trigger, center, radius).
#include "engine/physics/sphere_collider.h"

#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <algorithm>
#include <cmath>

#include "engine/scene/registry.h"

namespace br {

// Keeps the sphere's radius, builds a Bullet sphere from it on request, and reports a new radius
// through shape_changed().
void SphereCollider::set_radius(float r) {
  if (radius_ == r) return;
  radius_ = r;
  shape_changed();
}

std::unique_ptr<btCollisionShape> SphereCollider::make_shape(Vec3 s) const {
  // A Bullet sphere has one radius, so the largest absolute axis wins: scale (1, -3, 2) gives 3,
  // and radius 0.5 becomes 1.5.
  float k = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  return std::make_unique<btSphereShape>(std::fabs(radius_) * k);
}

namespace {
const Registration<SphereCollider> reg("SphereCollider", [](TypeBuilder<SphereCollider>& t) {
  register_collider_fields<SphereCollider>(t);
  t.property<float>("radius", &SphereCollider::radius, &SphereCollider::set_radius);
});
}  // namespace

}  // namespace br
