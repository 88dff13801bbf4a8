// Conversions between the engine's vector and rotation types and Bullet's.
// Both use the same axes and quaternion convention, so these are plain copies.
#pragma once
#include <LinearMath/btTransform.h>

#include "engine/core/math.h"

namespace br {

inline btVector3 to_bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion to_bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline btTransform to_bt(Vec3 p, Quat q) { return btTransform(to_bt(q), to_bt(p)); }

inline Vec3 from_bt(const btVector3& v) {
  return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline Quat from_bt(const btQuaternion& q) {
  return Quat{static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()), static_cast<float>(q.w())}
      .normalized();
}

}  // namespace br
