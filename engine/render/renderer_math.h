// 4x4 matrices for the renderer: object poses, camera views and projections, column-major
// as OpenGL takes them. The world is left-handed (+x right, +y up, +z forward); the view
// matrix turns it into OpenGL's right-handed eye space. Depends on engine/core/math.h.
#pragma once
#include <array>

#include "engine/core/math.h"

namespace br {

struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
  float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }
  Mat4 operator*(const Mat4& o) const;
  // The point times this matrix, divided by w.
  Vec3 transform_point(Vec3 p) const;
  Vec3 transform_direction(Vec3 d) const;

  // Translation, rotation and scale: what an object's world pose is.
  static Mat4 pose(Vec3 position, Quat rotation, Vec3 scale);
  // From world to eye space of a camera at `eye` turned by `rotation` (looking along its +z).
  static Mat4 view(Vec3 eye, Quat rotation);
  // Vertical field of view in degrees; depth from near to far maps to -1..1.
  static Mat4 perspective(float fov_degrees, float aspect, float near_clip, float far_clip);
  Mat4 inverse() const;
};

// The 3x3 matrix that turns normals of a `pose` (inverse transpose of its upper 3x3),
// column-major.
std::array<float, 9> normal_matrix(Quat rotation, Vec3 scale);

}  // namespace br
