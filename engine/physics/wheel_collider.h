// WheelCollider: a suspended wheel, read by a vehicle controller rather than simulated as a
// shape. The object's position is the suspension mount; the wheel hangs below it. The
// controller reads the fields every physics step, so changes take effect at once.
#pragma once
#include <string>

#include "engine/physics/collider.h"

namespace br {

class WheelCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void set_radius(float r) { radius_ = r > 0.01f ? r : 0.01f; }

  // Suspension travel below the mount (m).
  float suspension_distance = 0.3f;
  // Spring rate per unit of carried mass (1/s^2), so tuning does not depend on the mass.
  float suspension_stiffness = 40.0f;
  // Damping of the spring while compressing and while extending.
  float damping = 4.0f;
  // Largest force one spring can push with (N).
  float max_force = 1.0e6f;
  // Side grip: largest friction impulse relative to the load.
  float friction = 3.0f;
  // "auto" (front of the vehicle steers, the rest drives), "steer", "drive", "both", "free".
  std::string role = "auto";

  bool has_shape() const override { return false; }
  std::unique_ptr<btCollisionShape> make_shape(Vec3) const override;

  // State written by the vehicle each step, for wheel visuals and dashboards.
  bool grounded() const { return grounded_; }
  float steer_angle() const { return steer_angle_; }  // degrees, positive to the right
  Vec3 wheel_position() const { return wheel_position_; }
  Quat wheel_rotation() const { return wheel_rotation_; }
  void set_state(bool grounded, float steer_degrees, Vec3 position, Quat rotation) {
    grounded_ = grounded;
    steer_angle_ = steer_degrees;
    wheel_position_ = position;
    wheel_rotation_ = rotation;
  }

 private:
  float radius_ = 0.5f;
  bool grounded_ = false;
  float steer_angle_ = 0;
  Vec3 wheel_position_{};
  Quat wheel_rotation_{};
};

}  // namespace br
