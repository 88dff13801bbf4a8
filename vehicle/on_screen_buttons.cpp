// Press state to vehicle input, and the registration of the press operations.
#include "vehicle/on_screen_buttons.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/scene/registry.h"
#include "vehicle/mobile_controls.h"
#include "vehicle/vehicle_controller.h"

namespace br {

// Turns button and wheel events into one held input for the vehicle. Each event stores its state
// first and then runs apply(), which sends throttle, steer and brake together. Nothing here runs
// per frame, so the vehicle has to hold the values between events.
VehicleController* OnScreenButtons::target() const {
  if (VehicleController* v = vehicle.get()) return v;
  World* w = world();
  return w ? w->find_first<VehicleController>() : nullptr;
}

void OnScreenButtons::set_wheel(float turn) {
  wheel_ = std::clamp(turn, -1.0f, 1.0f);
  apply();
}

void OnScreenButtons::press(bool& button, bool down) {
  button = down;
  apply();
}

void OnScreenButtons::apply() {
  VehicleController* v = target();
  if (!v) return;
  // Only the active scheme steers, though the state of the other is still kept. With the arrows,
  // left and right held together cancel out: 1 - 1 = 0.
  const float steer = MobileControls::scheme(*world()) == ControlScheme::steering_wheel
                          ? wheel_
                          : static_cast<float>(right_) - static_cast<float>(left_);
  v->set_input(gas_ ? 1.0f : 0.0f, steer, brake_ ? 1.0f : 0.0f);
}

void OnScreenButtons::on_disable() {
  // Only a control that holds something lets go; otherwise other inputs stand.
  if (!gas_ && !brake_ && !left_ && !right_ && wheel_ == 0) return;
  gas_ = brake_ = left_ = right_ = false;
  wheel_ = 0;
  // The fields must be cleared before this call, because apply() reads them; it then sends zero
  // for all three inputs.
  apply();
}

namespace {
const Registration<OnScreenButtons> reg("OnScreenButtons", [](TypeBuilder<OnScreenButtons>& t) {
  t.field("vehicle", &OnScreenButtons::vehicle);
  t.op("gas_press", &OnScreenButtons::gas_press);
  t.op("gas_release", &OnScreenButtons::gas_release);
  t.op("brake_press", &OnScreenButtons::brake_press);
  t.op("brake_release", &OnScreenButtons::brake_release);
  t.op("left_press", &OnScreenButtons::left_press);
  t.op("left_release", &OnScreenButtons::left_release);
  t.op("right_press", &OnScreenButtons::right_press);
  t.op("right_release", &OnScreenButtons::right_release);
  t.op("set_wheel", &OnScreenButtons::set_wheel);
});
}  // namespace

}  // namespace br
