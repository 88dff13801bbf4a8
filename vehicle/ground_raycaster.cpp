// Closest solid hit along a wheel ray, skipping the chassis.
#include "vehicle/ground_raycaster.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

#include "engine/physics/collision_groups.h"

namespace br {
namespace {

struct SolidRay : btCollisionWorld::ClosestRayResultCallback {
  SolidRay(const btVector3& from, const btVector3& to, const btCollisionObject& skip)
      : ClosestRayResultCallback(from, to), skip_(skip) {
    m_collisionFilterGroup = collision_group::kBody;
    m_collisionFilterMask = collision_group::kSolid;
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (proxy->m_clientObject == &skip_) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }
  const btCollisionObject& skip_;
};

}  // namespace

void* GroundRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  SolidRay ray(from, to, chassis_);
  world_.rayTest(from, to, ray);
  if (!ray.hasHit()) return nullptr;
  result.m_hitPointInWorld = ray.m_hitPointWorld;
  result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
  result.m_distFraction = ray.m_closestHitFraction;
  // The vehicle only tests for non-null; it treats whatever it stands on as fixed ground.
  return const_cast<btCollisionObject*>(ray.m_collisionObject);
}

}  // namespace br
