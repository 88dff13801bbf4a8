// Collider: the base of every collision shape component. A collider with a rigid body on its
// object or a parent joins that body's shape; one without is static. Triggers report
// overlaps instead of colliding. Depends on engine/core; shapes are built by the physics world.
#pragma once
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"

class btCollisionShape;

namespace br {

class Rigidbody;

class Collider : public Behaviour {
 public:
  static const char* kind_name() { return "collider"; }

  bool is_trigger() const { return trigger_; }
  void set_trigger(bool on);
  // Offset of the shape from the object's origin, in the object's local frame.
  Vec3 center() const { return center_; }
  void set_center(Vec3 c);

  // The Rigidbody on this object or the nearest parent that has one; nullptr when static.
  Rigidbody* attached_rigidbody() const;

  // False for colliders that are read by other code instead of colliding (wheels).
  virtual bool has_shape() const { return true; }
  // The shape scaled by `scale`; nullptr when the collider has none.
  virtual std::unique_ptr<btCollisionShape> make_shape(Vec3 scale) const = 0;

 protected:
  void on_enable() override;
  void on_disable() override;
  // A shape field changed: whatever holds this collider is rebuilt before the next step.
  void shape_changed();

 private:
  bool trigger_ = false;
  Vec3 center_{};
};

// Registers the fields every collider shares; call from each collider's registration.
template <class T, class Builder>
void register_collider_fields(Builder& t) {
  t.template property<bool>("is_trigger", &Collider::is_trigger, &Collider::set_trigger);
  t.template property<Vec3>("center", &Collider::center, &Collider::set_center);
}

}  // namespace br
