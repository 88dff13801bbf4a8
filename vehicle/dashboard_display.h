// DashboardDisplay: the speed and engine read-out of the player's vehicle, for the UI to draw;
// while enabled it writes the speed into its label ("speedText") when one is set. `vehicle`
// when set, else the first VehicleController in the scene. Depends on VehicleController, Text.
#pragma once
#include <string>

#include "engine/core/fault.h"
#include "engine/core/script.h"
#include "engine/ui/text.h"

namespace br {

class VehicleController;

class DashboardDisplay : public Script {
 public:
  Ref<VehicleController> vehicle;
  Ref<Text> speed_label;

  VehicleController* target() const;
  // Whole km/h, never negative (reversing shows its speed too).
  int speed() const;
  bool engine_running() const;
  // "42 km/h"; empty while switched off or without a vehicle.
  std::string speed_text() const;

  void update() override;
  // A switched-off dashboard shows no speed rather than the last one.
  void on_disable() override;

 private:
  int shown_ = -1;  // the speed in the label; the label is rewritten only when it changes
};

}  // namespace br
