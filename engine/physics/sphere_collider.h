// SphereCollider: a sphere of `radius` around `center`. Depends on Collider; the largest
// axis of the object's scale scales the radius.
#pragma once
#include "engine/physics/collider.h"

namespace br {

class SphereCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void set_radius(float r);
  std::unique_ptr<btCollisionShape> make_shape(Vec3 scale) const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace br
