// CapsuleCollider: an upright (local y) capsule, `height` tall overall including its caps.
// Depends on Collider; the horizontal scale scales the radius, the vertical one the height.
#pragma once
#include "engine/physics/collider.h"

namespace br {

class CapsuleCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void set_radius(float r);
  float height() const { return height_; }
  void set_height(float h);
  std::unique_ptr<btCollisionShape> make_shape(Vec3 scale) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
};

}  // namespace br
