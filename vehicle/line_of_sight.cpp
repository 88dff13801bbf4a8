// A ray against the static solid group only.
#include "vehicle/line_of_sight.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/physics/bullet_convert.h"
#include "engine/physics/collision_groups.h"
#include "engine/physics/physics_world.h"

namespace br {

// Casts one ray from `from` to `to` and turns the hit fraction into a distance along that line.
// Without a physics world or a hit, `to` comes back unchanged.
Vec3 clear_sight(const World& world, Vec3 from, Vec3 to, float margin) {
  PhysicsWorld* physics = PhysicsWorld::of(&world);
  const float length = distance(from, to);
  // Also keeps the division by length below away from zero.
  if (!physics || length < 1e-3f) return to;
  btCollisionWorld::ClosestRayResultCallback ray(to_bt(from), to_bt(to));
  ray.m_collisionFilterGroup = collision_group::kBody;
  ray.m_collisionFilterMask = collision_group::kStatic;
  physics->dynamics().rayTest(to_bt(from), to_bt(to), ray);
  if (!ray.hasHit()) return to;
  // Over 10 m, a hit at 0.4 with margin 0.5 gives 3.5 m; a hit nearer than the margin gives `from`
  // itself.
  const float reach = std::max(0.0f, ray.m_closestHitFraction * length - margin);
  return from + (to - from) * (reach / length);
}

}  // namespace br
