// BoxCollider: an axis-aligned box in its object's frame, `size` wide on each axis.
// Depends on Collider; scaled by the object's scale.
#pragma once
#include "engine/physics/collider.h"

namespace br {

class BoxCollider : public Collider {
 public:
  Vec3 size() const { return size_; }
  void set_size(Vec3 s);
  std::unique_ptr<btCollisionShape> make_shape(Vec3 scale) const override;

 private:
  Vec3 size_{1, 1, 1};
};

}  // namespace br
