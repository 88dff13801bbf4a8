// TruckLoad: the gameplay scene's registry of the two vehicle bodies and the chase camera,
// and the camera that renders the chase view. Depends on the vehicle package's ChaseCamera.
#pragma once
#include "engine/core/script.h"
#include "engine/render/components.h"
#include "vehicle/chase_camera.h"

namespace br {

class TruckLoad : public Script {
 public:
  Ref<Object> bus_1;  // body of vehicles 1 and 3
  Ref<Object> bus_2;  // body of vehicles 2 and 4
  Ref<ChaseCamera> cam;
  // Published on wake, so the gameplay controller's start can already read it.

  void on_awake() override;
};

// The camera component on the first child of the first child of the chase camera's rig.
Camera& chase_view_camera(World& w);

}  // namespace br
