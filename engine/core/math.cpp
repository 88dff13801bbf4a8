// Rotation helpers that need more than a line.
#include "engine/core/math.h"

#include <algorithm>

namespace br {
namespace {
// Converts rotations to Euler angles, blends them, builds them from a viewing direction and
// measures the angle between them. The quaternion inputs are expected to be unit length, as
// nothing here normalises them first.
constexpr float kDeg = 180.0f / 3.14159265358979f;
float wrap360(float d) {
  d = std::fmod(d, 360.0f);
  // fmod keeps the sign, so -90 becomes 270; a result just under 360 snaps to 0.
  if (d < 0) d += 360.0f;
  if (d >= 359.9995f) d = 0;
  return d;
}
}  // namespace

Vec3 Quat::to_euler() const {
  // Inverse of y * x * z composition.
  float sinx = 2.0f * (w * x - y * z);
  // Rounding can push the sine past 1, where asin gives NaN.
  sinx = std::clamp(sinx, -1.0f, 1.0f);
  float ex = std::asin(sinx);
  float ey, ez;
  // Near 90 degrees of pitch, y and z turn about the same axis, so the other branch gives the
  // whole turn to y.
  if (std::fabs(sinx) < 0.9999f) {
    ey = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
    ez = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
  } else {
    ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
    ez = 0;
  }
  return {wrap360(ex * kDeg), wrap360(ey * kDeg), wrap360(ez * kDeg)};
}

Quat slerp(Quat a, Quat b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation; flipping one takes the shorter way round.
  if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
  // Nearly equal rotations would divide by a sine close to zero, so they blend linearly.
  if (d > 0.9995f) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}.normalized();
  }
  float th = std::acos(d), s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Quat look_rotation(Vec3 f, Vec3 up) {
  f = f.normalized();
  if (f.length() < 1e-6f) return {};
  Vec3 r = cross(up, f).normalized();
  if (r.length() < 1e-6f) r = {1, 0, 0};
  Vec3 u = cross(f, r);
  // Rotation matrix columns r, u, f to quaternion.
  float m00 = r.x, m11 = u.y, m22 = f.z;
  float tr = m00 + m11 + m22;
  Quat q;
  // Each branch divides by a component that is well away from zero. For the identity, tr is 3, s
  // is 4 and w is 1.
  if (tr > 0) {
    float s = std::sqrt(tr + 1.0f) * 2;
    q = {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
  }
  return q.normalized();
}

float angle_between(Quat a, Quat b) {
  float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  // The dot product is the cosine of half the angle: 0.7071 gives 45, doubled to 90.
  return 2.0f * std::acos(std::min(1.0f, d)) * kDeg;
}

}  // namespace br
