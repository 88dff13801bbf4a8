// TruckLoad's wake and registration, and the lookup of the chase view's camera.
#include "game/level/truck_load.h"

#include "engine/core/require.h"

namespace br {

void TruckLoad::on_awake() { world()->state<Ref<TruckLoad>>() = this; }

Camera& chase_view_camera(World& w) {
  return require_component<Camera>(require_instance<TruckLoad>(w).cam->object().child(0).child(0));
}

namespace {
const Registration<TruckLoad> reg("TruckLoad", [](TypeBuilder<TruckLoad>& t) {
  t.field("Bus_1", &TruckLoad::bus_1)
      .field("Bus_2", &TruckLoad::bus_2)
      .field("Cam", &TruckLoad::cam)
      .instance_field("Instance");
});
}  // namespace

}  // namespace br
