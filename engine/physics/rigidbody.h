// Rigidbody: puts its object under physics. Dynamic bodies are moved by the simulation and
// write their pose to the object; kinematic ones stand still under physics and follow the
// object's transform. Colliders on the object and its children make up its shape.
// Depends on engine/core; the Bullet body lives in the physics world.
#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace br {

class Rigidbody : public Component {
 public:
  static const char* kind_name() { return "rigid body"; }

  float mass() const { return mass_; }
  void set_mass(float kg);
  // Fraction of velocity lost per second, applied every step.
  float drag() const { return drag_; }
  void set_drag(float d) { drag_ = d < 0 ? 0 : d; }
  float angular_drag() const { return angular_drag_; }
  void set_angular_drag(float d) { angular_drag_ = d < 0 ? 0 : d; }
  bool use_gravity() const { return use_gravity_; }
  void set_use_gravity(bool on);

  // Holding a body: kinematic bodies ignore forces and follow their transform. Releasing
  // one lets physics move it from where it stands, at rest.
  bool is_kinematic() const { return kinematic_; }
  void set_kinematic(bool on);

  // World-space velocity (m/s) and angular velocity (rad/s).
  Vec3 velocity() const;
  void set_velocity(Vec3 v);
  Vec3 angular_velocity() const;
  void set_angular_velocity(Vec3 w);

  // A body that may sleep stops being simulated once at rest; vehicles keep theirs awake.
  bool can_sleep() const { return can_sleep_; }
  void set_can_sleep(bool on);

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  friend class PhysicsWorld;
  void changed();

  float mass_ = 1;
  float drag_ = 0;
  float angular_drag_ = 0.05f;
  bool use_gravity_ = true;
  bool kinematic_ = false;
  bool can_sleep_ = true;
  // Velocities while the body is outside a physics world.
  Vec3 velocity_{};
  Vec3 angular_velocity_{};
};

}  // namespace br
