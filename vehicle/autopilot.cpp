// Following the route: waypoint advance, steering toward the next point, and a speed plan
// that brakes in time for corners and for the end of the route.
#include "vehicle/autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/registry.h"
#include "vehicle/vehicle_controller.h"

namespace br {
namespace {
constexpr float kPi = 3.14159265358979f;

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }
float heading(Vec3 v) { return std::atan2(v.x, v.z); }
float wrap(float a) {
  while (a > kPi) a -= 2 * kPi;
  while (a < -kPi) a += 2 * kPi;
  return a;
}

// Where lines a + t*da and b + s*db cross (flat); `b` when they are parallel.
Vec3 crossing(Vec3 a, Vec3 da, Vec3 b, Vec3 db) {
  const float den = da.x * db.z - da.z * db.x;
  if (std::fabs(den) < 1e-6f) return b;
  const Vec3 w = b - a;
  return a + da * ((w.x * db.z - w.z * db.x) / den);
}

constexpr float kSwerveAhead = 30;   // m: obstacles this far ahead are steered round
constexpr float kSwerveBehind = 10;  // m: and kept clear of until the vehicle's tail has passed
constexpr float kSwerveRoom = 0.6f;  // m: between the vehicle's side and the obstacle
}  // namespace

std::vector<Vec3> offset_line(const std::vector<Vec3>& line, float right) {
  const std::size_t n = line.size();
  if (n < 2 || right == 0) return line;
  auto dir = [&](std::size_t i) { return flat(line[i + 1] - line[i]).normalized(); };
  auto side = [](Vec3 d) { return Vec3{d.z, 0, -d.x}; };
  std::vector<Vec3> out;
  out.push_back(line[0] + side(dir(0)) * right);
  for (std::size_t i = 1; i + 1 < n; ++i)
    out.push_back(crossing(line[i - 1] + side(dir(i - 1)) * right, dir(i - 1), line[i] + side(dir(i)) * right, dir(i)));
  out.push_back(line[n - 1] + side(dir(n - 2)) * right);
  return out;
}

void Autopilot::set_route(std::vector<Vec3> points) {
  waypoints = std::move(points);
  restart();
}

void Autopilot::restart() {
  next_ = 0;
  finished_ = false;
  started_route_ = false;
}

VehicleController* Autopilot::target() const {
  if (VehicleController* v = vehicle.get()) return v;
  return object().get_component<VehicleController>();
}

float Autopilot::allowed_speed(Vec3 position, float cruise) const {
  const int n = static_cast<int>(waypoints.size());
  float allowed = cruise;
  float ahead = distance(flat(position), flat(at(waypoints, next_)));
  // Look a few waypoints ahead: each turn (and the end) caps the speed we may carry now.
  for (int i = next_; i < n && i < next_ + 4; ++i) {
    float through = 0;  // the end of the route: arrive slowly
    if (i + 1 < n) {
      const Vec3 in = i > 0 ? flat(at(waypoints, i) - at(waypoints, i - 1)) : flat(at(waypoints, i) - position);
      const Vec3 out = flat(at(waypoints, i + 1) - at(waypoints, i));
      const float turn = std::fabs(wrap(heading(out) - heading(in)));  // 0 straight on .. pi back
      const float sharp = std::clamp(turn / (kPi / 2), 0.0f, 1.0f);
      through = cruise + (corner_speed / 3.6f - cruise) * sharp;
    } else {
      through = 2.0f;
    }
    allowed = std::min(allowed, std::sqrt(through * through + 2 * deceleration * std::max(0.0f, ahead - arrive_radius)));
    if (i + 1 < n) ahead += distance(flat(at(waypoints, i)), flat(at(waypoints, i + 1)));
  }
  return allowed;
}

float Autopilot::swerve(Vec3 position, Vec3 leg_start, Vec3 along) const {
  const Vec3 right{along.z, 0, -along.x};
  float shift = 0;
  for (const Obstacle& o : obstacles) {
    const float ahead = dot(flat(o.at - position), along);
    if (ahead < -kSwerveBehind || ahead > kSwerveAhead) continue;
    const float across = dot(flat(o.at) - leg_start, right) - shift;  // from the line we would drive
    const float room = o.radius + half_width + kSwerveRoom;
    if (std::fabs(across) >= room) continue;
    // Pass on the side with more of the road: left of what stands on our line or right of us.
    shift += across >= 0 ? across - room : across + room;
  }
  return shift;
}

Vec3 Autopilot::aim_point(Vec3 position, float lookahead) const {
  const int n = static_cast<int>(waypoints.size());
  const Vec3 a = flat(next_ > 0 ? at(waypoints, next_ - 1) : start_);
  const Vec3 b = flat(at(waypoints, next_));
  const Vec3 ab = b - a;
  const float len2 = dot(ab, ab);
  const float t = len2 > 1e-6f ? std::clamp(dot(flat(position) - a, ab) / len2, 0.0f, 1.0f) : 1.0f;
  // From our place on the path, `lookahead` metres further along it.
  Vec3 cur = a + ab * t;
  float left = lookahead;
  for (int i = next_; i < n; ++i) {
    const Vec3 p = flat(at(waypoints, i));
    const float d = distance(cur, p);
    if (d >= left) return cur + (p - cur) * (left / d);
    left -= d;
    cur = p;
  }
  return cur;
}

void Autopilot::update() {
  VehicleController* v = target();
  if (!v) return;
  const Object& bus = v->object();
  if (!started_route_) {
    start_ = bus.position();
    started_route_ = true;
  }
  const Rigidbody* body = v->body();
  if ((body && body->is_kinematic()) || !v->engine_running()) {
    v->set_input(0, 0, 0);
    return;
  }
  const int n = static_cast<int>(waypoints.size());
  const Vec3 pos = bus.position();
  const Vec3 fwd = flat(bus.forward()).normalized();

  // Reached: within the radius, or past it along the leg that leads there.
  while (!finished_ && next_ < n) {
    const Vec3 b = flat(at(waypoints, next_));
    const Vec3 leg = b - flat(next_ > 0 ? at(waypoints, next_ - 1) : start_);
    const bool near = distance(flat(pos), b) < arrive_radius;
    const bool past = dot(flat(pos) - b, leg) > 0;
    if (!near && !past) break;
    ++next_;
  }
  if (next_ >= n) finished_ = true;
  if (finished_) {
    v->set_input(0, 0, 1);
    return;
  }

  const float speed = v->speed_kmh() / 3.6f;
  const Vec3 leg_start = flat(next_ > 0 ? at(waypoints, next_ - 1) : start_);
  const Vec3 leg = flat(at(waypoints, next_)) - leg_start;
  const Vec3 along = leg.length() > 1e-3f ? leg.normalized() : fwd;
  const Vec3 right{along.z, 0, -along.x};
  const float shift = swerve(pos, leg_start, along);
  const float off_line = std::fabs(dot(flat(pos) - leg_start, right) - shift);
  // Never nearer than the turning circle's radius, so a turn starts early enough to end on
  // the line instead of beyond it; a swerve is spread over several lengths of its step.
  const float turning_radius = v->wheelbase() / std::tan(v->max_steer_angle * kPi / 180);
  const float lookahead = std::max({turning_radius, 5.0f + std::max(0.0f, speed) * 0.6f, 4.0f * off_line});
  const Vec3 aim = aim_point(pos, lookahead) + right * shift;
  const float error = wrap(heading(aim - flat(pos)) - heading(fwd));
  const float steer = std::clamp(error / (v->max_steer_angle * kPi / 180), -1.0f, 1.0f);

  const float cruise = std::min(cruise_speed, v->max_speed()) / 3.6f;
  // Pointing away from the path: creep round rather than run wide.
  const float wanted = allowed_speed(pos, cruise) * std::max(0.35f, std::cos(error));
  float throttle = std::clamp((wanted - speed) * 0.6f, 0.0f, 1.0f);
  float brake = 0;
  if (speed > wanted + 0.5f) {
    throttle = 0;
    brake = std::clamp((speed - wanted) * 0.4f, 0.0f, 1.0f);
  }
  v->set_input(throttle, steer, brake);
}

namespace {
const Registration<Autopilot> reg("Autopilot", [](TypeBuilder<Autopilot>& t) {
  t.field("waypoints", &Autopilot::waypoints);
  t.field("vehicle", &Autopilot::vehicle);
  t.field("cruise_speed", &Autopilot::cruise_speed);
  t.field("corner_speed", &Autopilot::corner_speed);
  t.field("arrive_radius", &Autopilot::arrive_radius);
  t.field("deceleration", &Autopilot::deceleration);
  t.field("half_width", &Autopilot::half_width);
  t.op("restart", &Autopilot::restart);
});
}  // namespace

}  // namespace br
