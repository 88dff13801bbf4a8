// Matrix products, poses, camera views and projections.
#include "engine/render/renderer_math.h"

#include <cmath>

namespace br {

// Composes and applies the 4x4 matrices that take points from an object's space through the world
// and the eye to clip space. Vectors are columns, so in a product the right-hand matrix acts
// first: projection * view * pose is the order for a whole chain. A new matrix starts as the
// identity, and the pose and view builders rely on that for their bottom row. Points get the
// translation and the divide by w, directions neither.
Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
      r.at(row, c) = s;
    }
  return r;
}

Vec3 Mat4::transform_point(Vec3 p) const {
  float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
  float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
  float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
  float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
  // For a pose or view w is 1 and the divide changes nothing; under a perspective it is 0 for
  // points level with the eye, where this avoids dividing by zero. The result there is huge, not
  // meaningful.
  if (std::fabs(w) < 1e-12f) w = 1e-12f;
  return {x / w, y / w, z / w};
}

// Uses the upper 3x3 only, so the result carries the matrix's scale and may not be of unit length.
Vec3 Mat4::transform_direction(Vec3 d) const {
  return {at(0, 0) * d.x + at(0, 1) * d.y + at(0, 2) * d.z, at(1, 0) * d.x + at(1, 1) * d.y + at(1, 2) * d.z,
          at(2, 0) * d.x + at(2, 1) * d.y + at(2, 2) * d.z};
}

Mat4 Mat4::pose(Vec3 position, Quat rotation, Vec3 scale) {
  // The scaled axes become the columns, so scale acts first, then rotation, then translation.
  Vec3 r = rotation.right() * scale.x, u = rotation.up() * scale.y, f = rotation.forward() * scale.z;
  Mat4 m;
  m.at(0, 0) = r.x, m.at(1, 0) = r.y, m.at(2, 0) = r.z;
  m.at(0, 1) = u.x, m.at(1, 1) = u.y, m.at(2, 1) = u.z;
  m.at(0, 2) = f.x, m.at(1, 2) = f.y, m.at(2, 2) = f.z;
  m.at(0, 3) = position.x, m.at(1, 3) = position.y, m.at(2, 3) = position.z;
  return m;
}

Mat4 Mat4::view(Vec3 eye, Quat rotation) {
  // Eye space looks down -z: the camera's forward becomes -z, which also mirrors the
  // left-handed world into OpenGL's right-handed convention.
  Vec3 r = rotation.right(), u = rotation.up(), f = rotation.forward();
  // The axes go in as rows: for a unit rotation the transpose is the inverse, so no general
  // inversion is needed.
  Mat4 m;
  m.at(0, 0) = r.x, m.at(0, 1) = r.y, m.at(0, 2) = r.z, m.at(0, 3) = -dot(r, eye);
  m.at(1, 0) = u.x, m.at(1, 1) = u.y, m.at(1, 2) = u.z, m.at(1, 3) = -dot(u, eye);
  // Gives z = -(f · (p - eye)): with the eye at z 5 looking along +z, a point at z 8 lands at -3,
  // three units in front.
  m.at(2, 0) = -f.x, m.at(2, 1) = -f.y, m.at(2, 2) = -f.z, m.at(2, 3) = dot(f, eye);
  return m;
}

Mat4 Mat4::perspective(float fov_degrees, float aspect, float n, float f) {
  // Dividing by 360 halves the angle and turns it into radians at once; 90 degrees gives t = 1.
  float t = 1.0f / std::tan(fov_degrees * 3.14159265358979f / 360.0f);
  Mat4 m;
  // Clears the identity's diagonal; the 1 left at (3, 3) would otherwise be added to w.
  m.m.fill(0);
  m.at(0, 0) = t / aspect;
  m.at(1, 1) = t;
  // The clip distances must differ. With near 1 and far 3 the two terms are -2 and -3: eye z -1
  // gives (2 - 3) / 1 = -1, and z -3 gives (6 - 3) / 3 = 1.
  m.at(2, 2) = (f + n) / (n - f);
  m.at(2, 3) = 2 * f * n / (n - f);
  // Makes w the distance in front of the eye, so the later divide shrinks what is far away.
  m.at(3, 2) = -1;
  return m;
}

Mat4 Mat4::inverse() const {
  // Cofactor expansion; the matrices here are well conditioned.
  const auto& a = m;
  std::array<float, 16> inv{};
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // The first four stored elements times the matching cofactors, reusing the terms computed above.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 r;
  // A matrix with next to no volume yields the identity, with no sign of failure to the caller.
  // Uniform scale enters cubed: 1e-7 gives about 1e-21 and falls under the limit.
  if (std::fabs(det) < 1e-20f) return r;
  for (std::size_t i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
  return r;
}

std::array<float, 9> normal_matrix(Quat rotation, Vec3 scale) {
  // Rotation times inverse scale: normals of a non-uniformly scaled shape stay perpendicular.
  auto inv = [](float s) { return std::fabs(s) < 1e-6f ? 0.0f : 1.0f / s; };
  // With x scaled by 2, the normal (1, 1, 0) becomes (0.5, 1, 0), still perpendicular to the edge
  // (1, -1, 0) stretched to (2, -1, 0). The result is not of unit length, so it needs normalizing
  // after use.
  Vec3 r = rotation.right() * inv(scale.x), u = rotation.up() * inv(scale.y), f = rotation.forward() * inv(scale.z);
  return {r.x, r.y, r.z, u.x, u.y, u.z, f.x, f.y, f.z};
}

}  // namespace br
