// TruckLoad's wake and registration, and the lookup of the chase view's camera.
#include "game/level/truck_load.h"

#include "game/level/require_component.h"

namespace br {

void TruckLoad::on_awake() { Instance = this; }

Camera& chase_view_camera() {
  return require_component<Camera>(TruckLoad::Instance->Cam->object().child(0).child(0));
}

namespace {
const Registration<TruckLoad> reg("TruckLoad", [](TypeBuilder<TruckLoad>& t) {
  t.field("Bus_1", &TruckLoad::Bus_1)
      .field("Bus_2", &TruckLoad::Bus_2)
      .field("Cam", &TruckLoad::Cam)
      .static_field("Instance", &TruckLoad::Instance);
});
}  // namespace

}  // namespace br
