// Small vector and rotation types for transforms, physics hand-over and the UI.
// Rotations are unit quaternions; Euler angles are degrees applied z, then x, then y.
#pragma once
#include <cmath>

namespace br {

// Supplies the value types behind object transforms: vectors, rotations and colours. Vectors feed
// the rotation code, which builds quaternions from an axis or Euler angles, combines them by
// multiplication and applies them with rotate(). Rotation and inversion assume unit quaternions,
// and normalized() on either type falls back to a fixed value when the length is too small to
// divide by.
struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  float length() const { return std::sqrt(x * x + y * y + z * z); }
  Vec3 normalized() const { float l = length(); return l > 1e-9f ? *this / l : Vec3{}; }
};

constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
// t is not clamped, unlike in slerp(): 1.5 goes half the distance beyond b.
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr bool operator==(const Quat&) const = default;

  // The axis may have any non-zero length. A quaternion holds half the angle, so 90 degrees about
  // y gives (0, 0.7071, 0, 0.7071).
  static Quat axis_angle(Vec3 axis, float degrees) {
    Vec3 a = axis.normalized();
    float h = degrees * 0.5f * 3.14159265358979f / 180.0f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
  }
  static Quat euler(Vec3 degrees) {
    // In a product the right-hand rotation acts first, hence z, then x, then y. Reordering the
    // factors would break the match with to_euler().
    return axis_angle({0, 1, 0}, degrees.y) * axis_angle({1, 0, 0}, degrees.x) * axis_angle({0, 0, 1}, degrees.z);
  }
  constexpr Quat operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  // The conjugate equals the inverse only at unit length.
  constexpr Quat inverse() const { return {-x, -y, -z, w}; }
  // Gives the same result as q * v * inverse with fewer multiplications. For 90 degrees about y,
  // (0, 0, 1) has t = (1.414, 0, 0) and ends as (1, 0, 0).
  Vec3 rotate(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
  }
  Quat normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    // Too short to normalise, it becomes the identity and not a zero quaternion, which would be no
    // rotation at all.
    return l > 1e-9f ? Quat{x / l, y / l, z / l, w / l} : Quat{};
  }
  // Euler angles in degrees (z, x, y order), each in [0, 360).
  Vec3 to_euler() const;
  Vec3 forward() const { return rotate({0, 0, 1}); }
  Vec3 right() const { return rotate({1, 0, 0}); }
  Vec3 up() const { return rotate({0, 1, 0}); }
};

Quat slerp(Quat a, Quat b, float t);
Quat look_rotation(Vec3 forward, Vec3 up = {0, 1, 0});
float angle_between(Quat a, Quat b);  // degrees

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
};

}  // namespace br
