// WheelVisual: shows a wheel where the vehicle has put it. Its object takes the world pose of
// the wheel collider it names (spun by the road, turned by the steering, lifted by the
// suspension) after each frame's physics. Depends on engine/core and engine/physics.
#pragma once
#include "engine/core/script.h"

namespace br {

class WheelVisual : public Script {
 public:
  Ref<Object> wheel;  // the object with the wheel collider

  void late_update() override;
};

}  // namespace br
