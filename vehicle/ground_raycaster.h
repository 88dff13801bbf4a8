// GroundRaycaster: the wheel rays of a raycast vehicle. They see solid things only, never
// trigger volumes or the vehicle's own chassis. Depends on Bullet and the physics groups.
#pragma once
#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>

class btCollisionWorld;
class btCollisionObject;

namespace br {

class GroundRaycaster : public btVehicleRaycaster {
 public:
  GroundRaycaster(btCollisionWorld& world, const btCollisionObject& chassis) : world_(world), chassis_(chassis) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

 private:
  btCollisionWorld& world_;
  const btCollisionObject& chassis_;
};

}  // namespace br
