// Box shape and its registration (fields is_trigger, center, size).
#include "engine/physics/box_collider.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <cmath>

#include "engine/scene/registry.h"

namespace br {

void BoxCollider::set_size(Vec3 s) {
  // Setting an equal size leaves the current shape alone.
  if (size_ == s) return;
  size_ = s;
  shape_changed();
}

std::unique_ptr<btCollisionShape> BoxCollider::make_shape(Vec3 scale) const {
  // Bullet takes half extents: size (2, 1, 4) scaled by (1, 3, 1) gives (1, 1.5, 2). The fabs
  // below keeps them non-negative under a mirroring scale.
  Vec3 half = br::scale(size_, scale) * 0.5f;
  return std::make_unique<btBoxShape>(btVector3(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)));
}

namespace {
const Registration<BoxCollider> reg("BoxCollider", [](TypeBuilder<BoxCollider>& t) {
  register_collider_fields<BoxCollider>(t);
  t.property<Vec3>("size", &BoxCollider::size, &BoxCollider::set_size);
});
}  // namespace

}  // namespace br
