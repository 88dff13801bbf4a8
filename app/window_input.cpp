// Driving input from the keyboard and SDL game controllers.
#include "app/window_input.h"

#include <algorithm>
#include <cmath>

namespace br {
namespace {

// Sticks rest a little off centre.
constexpr float kDeadZone = 0.15f;

// Scales a raw reading to -1..1 for a stick, or 0..1 for a trigger. Past the dead zone the rest is
// stretched so that motion starts from 0 without a jump: 0.5 becomes (0.5 - 0.15) / 0.85, about
// 0.41, and full deflection still gives 1. The clamp catches raw -32768, which lands just below
// -1.
float axis_value(Sint16 raw, bool centred) {
  float v = static_cast<float>(raw) / 32767.0f;
  if (!centred) return std::clamp(v, 0.0f, 1.0f);
  if (std::fabs(v) < kDeadZone) return 0;
  return std::clamp((v - std::copysign(kDeadZone, v)) / (1 - kDeadZone), -1.0f, 1.0f);
}

}  // namespace

DriveInput::~DriveInput() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

bool DriveInput::key(SDL_Scancode a, SDL_Scancode b) const {
  for (SDL_Scancode k : {a, b}) {
    // A key that has sent no event yet has no entry and counts as up.
    auto it = keys_.find(k);
    if (it != keys_.end() && it->second) return true;
  }
  return false;
}

float DriveInput::throttle() const {
  float keys = (key(SDL_SCANCODE_UP, SDL_SCANCODE_W) ? 1.0f : 0.0f) - (key(SDL_SCANCODE_DOWN, SDL_SCANCODE_S) ? 1.0f : 0.0f);
  // Opposite inputs cancel and matching ones do not add past the limit: Up with the left trigger
  // at 0.25 gives 0.75, Up with a full right trigger gives 1.
  return std::clamp(keys + right_trigger_ - left_trigger_, -1.0f, 1.0f);
}

float DriveInput::steer() const {
  float keys = (key(SDL_SCANCODE_RIGHT, SDL_SCANCODE_D) ? 1.0f : 0.0f) - (key(SDL_SCANCODE_LEFT, SDL_SCANCODE_A) ? 1.0f : 0.0f);
  return std::clamp(keys + stick_x_, -1.0f, 1.0f);
}

float DriveInput::brake() const { return key(SDL_SCANCODE_SPACE) || pad_brake_ ? 1.0f : 0.0f; }

void DriveInput::handle(const SDL_Event& e, Input& input) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = e.type == SDL_KEYDOWN;
      const SDL_Scancode sc = e.key.keysym.scancode;
      keys_[sc] = down;
      // The held state is stored above for releases too, but a press fires once: auto-repeat of a
      // held Escape does not go back again.
      if (!down || e.key.repeat) break;
      if (sc == SDL_SCANCODE_ESCAPE || sc == SDL_SCANCODE_AC_BACK || e.key.keysym.sym == SDLK_AC_BACK) input.back_key = true;
      if (sc == SDL_SCANCODE_C) input.next_view = true;
      if (sc == SDL_SCANCODE_H) input.horn = true;
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // The added event carries a device index, the removed event an instance id, so the pad is
      // stored under its instance id for the later lookup.
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
        pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
        // A pad that is gone sends no centring events, so its last values would keep driving the
        // car. These fields are shared by all pads; another pad's values return with its next
        // event.
        stick_x_ = right_trigger_ = left_trigger_ = 0;
        pad_brake_ = false;
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stick_x_ = axis_value(e.caxis.value, true);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) right_trigger_ = axis_value(e.caxis.value, false);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) left_trigger_ = axis_value(e.caxis.value, false);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      const auto b = static_cast<SDL_GameControllerButton>(e.cbutton.button);
      if (b == SDL_CONTROLLER_BUTTON_A) pad_brake_ = down;
      if (!down) break;
      if (b == SDL_CONTROLLER_BUTTON_B || b == SDL_CONTROLLER_BUTTON_BACK) input.back_key = true;
      if (b == SDL_CONTROLLER_BUTTON_Y) input.next_view = true;
      if (b == SDL_CONTROLLER_BUTTON_X) input.horn = true;
      break;
    }
    default:
      break;
  }
}

// Compares with what this object last wrote, not with the current content of input. All three axes
// are written together, so a change of steering alone also rewrites throttle and brake.
void DriveInput::apply(Input& input) {
  const float t = throttle(), s = steer(), b = brake();
  if (t == last_throttle_ && s == last_steer_ && b == last_brake_) return;
  input.throttle = last_throttle_ = t;
  input.steer = last_steer_ = s;
  input.brake = last_brake_ = b;
}

}  // namespace br
