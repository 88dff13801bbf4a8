// Capsule shape and its registration (fields is_trigger, center, radius, height).
#include "engine/physics/capsule_collider.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <algorithm>
#include <cmath>

#include "engine/scene/registry.h"

namespace br {

void CapsuleCollider::set_radius(float r) {
  if (radius_ == r) return;
  radius_ = r;
  shape_changed();
}

void CapsuleCollider::set_height(float h) {
  if (height_ == h) return;
  height_ = h;
  shape_changed();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::make_shape(Vec3 s) const {
  float r = std::fabs(radius_) * std::max(std::fabs(s.x), std::fabs(s.z));
  float h = std::fabs(height_) * std::fabs(s.y);
  // Bullet's height is the straight length between the caps; a short capsule is a sphere.
  return std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2 * r));
}

namespace {
const Registration<CapsuleCollider> reg("CapsuleCollider", [](TypeBuilder<CapsuleCollider>& t) {
  register_collider_fields<CapsuleCollider>(t);
  t.property<float>("radius", &CapsuleCollider::radius, &CapsuleCollider::set_radius);
  t.property<float>("height", &CapsuleCollider::height, &CapsuleCollider::set_height);
});
}  // namespace

}  // namespace br
