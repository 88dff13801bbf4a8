// OnScreenButtons: the touch pedals, arrows and steering wheel. Presses feed the player's
// vehicle as held input: `vehicle` when set, else the first VehicleController in the scene.
// Depends on VehicleController and MobileControls (which scheme steers).
#pragma once
#include "engine/core/component.h"
#include "engine/core/fault.h"

namespace br {

class VehicleController;

class OnScreenButtons : public Behaviour {
 public:
  Ref<VehicleController> vehicle;

  void gas_press() { press(gas_, true); }
  void gas_release() { press(gas_, false); }
  void brake_press() { press(brake_, true); }
  void brake_release() { press(brake_, false); }
  void left_press() { press(left_, true); }
  void left_release() { press(left_, false); }
  void right_press() { press(right_, true); }
  void right_release() { press(right_, false); }
  // Steering-wheel scheme: the wheel's turn, -1 full left .. 1 full right.
  void set_wheel(float turn);

  bool gas() const { return gas_; }
  bool brake() const { return brake_; }
  bool left() const { return left_; }
  bool right() const { return right_; }
  float wheel() const { return wheel_; }

  VehicleController* target() const;

 protected:
  // Hidden controls let go of everything, so no pedal stays down.
  void on_disable() override;

 private:
  void press(bool& button, bool down);
  void apply();

  bool gas_ = false, brake_ = false, left_ = false, right_ = false;
  float wheel_ = 0;
};

}  // namespace br
