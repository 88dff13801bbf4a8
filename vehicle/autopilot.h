// Autopilot: drives a vehicle along an ordered list of waypoints within its speed limits,
// slowing for sharp turns and stopping at the last one, and steering round the obstacles it
// is told of. It waits, without input, while the vehicle is held (kinematic) or its engine
// is off. Depends on VehicleController.
#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/core/script.h"

namespace br {

class VehicleController;

// `line` shifted `right` metres to the right of travel (negative: left), its corners where
// the shifted legs meet.
std::vector<Vec3> offset_line(const std::vector<Vec3>& line, float right);

// Something on the road to pass with room to spare: where it stands and how far across it
// reaches from there.
struct Obstacle {
  Vec3 at;
  float radius = 1;
};

class Autopilot : public Script {
 public:
  std::vector<Vec3> waypoints;
  // Unset: the VehicleController on this object.
  Ref<VehicleController> vehicle;
  float cruise_speed = 50;   // km/h; the vehicle's own max speed caps it too
  float corner_speed = 14;   // km/h through a right-angle turn
  float arrive_radius = 4;   // m: a waypoint within this is reached
  float deceleration = 2.5f; // m/s^2 planned when slowing for a turn or the end
  float half_width = 1.25f;  // m: the vehicle's half width, for passing obstacles

  std::vector<Obstacle> obstacles;

  void set_route(std::vector<Vec3> points);
  // Drives the route again from its first waypoint.
  void restart();
  bool finished() const { return finished_; }
  int next_waypoint() const { return next_; }

  void update() override;

 private:
  VehicleController* target() const;
  // Speed (m/s) allowed now, from the turns and the end ahead.
  float allowed_speed(Vec3 position, float cruise) const;
  // The point `lookahead` metres along the route ahead of us: steering at it keeps to the
  // line and starts each turn before its corner.
  Vec3 aim_point(Vec3 position, float lookahead) const;
  // How far right (negative: left) of the route to drive here to pass the obstacles near.
  float swerve(Vec3 position, Vec3 leg_start, Vec3 along) const;

  int next_ = 0;
  bool finished_ = false;
  bool started_route_ = false;
  Vec3 start_{};  // where the bus stood when the route began: the first leg starts there
};

}  // namespace br
