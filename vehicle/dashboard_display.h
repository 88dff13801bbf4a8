// DashboardDisplay: the speed and engine read-out of the player's vehicle, for the UI to draw.
// `vehicle` when set, else the first VehicleController in the scene. Depends on VehicleController.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/fault.h"

namespace br {

class VehicleController;

class DashboardDisplay : public Behaviour {
 public:
  Ref<VehicleController> vehicle;

  VehicleController* target() const;
  // Whole km/h, never negative (reversing shows its speed too).
  int speed() const;
  bool engine_running() const;
  // "42 km/h"; empty while switched off or without a vehicle.
  std::string speed_text() const;
};

}  // namespace br
