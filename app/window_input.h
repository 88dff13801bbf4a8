// Keyboard and game-controller events folded into the world's input. Presses: Escape and
// the Android back key (and a controller's B or Back) are the back key, C (controller Y)
// the next camera view, H (controller X) the horn. Held: arrows or WASD throttle and
// steer, space brakes; a controller's left stick steers, right trigger throttles, left
// trigger reverses, A brakes. Held axes are written only when a device changed them, so
// the autopilot's or the console's driving stands until the player touches a control.
// Depends on SDL2 and engine/core/input.h.
#pragma once
#include <SDL.h>

#include <map>

#include "engine/core/input.h"

namespace br {

class DriveInput {
 public:
  DriveInput() = default;
  DriveInput(const DriveInput&) = delete;
  DriveInput& operator=(const DriveInput&) = delete;
  ~DriveInput();

  // Takes one event; presses go to `input` at once.
  void handle(const SDL_Event& event, Input& input);
  // Writes the held axes into `input` when they changed since the last call.
  void apply(Input& input);

  float throttle() const;
  float steer() const;
  float brake() const;

 private:
  bool key(SDL_Scancode a, SDL_Scancode b = SDL_SCANCODE_UNKNOWN) const;

  std::map<SDL_Scancode, bool> keys_;
  float stick_x_ = 0, right_trigger_ = 0, left_trigger_ = 0;
  bool pad_brake_ = false;
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  float last_throttle_ = 0, last_steer_ = 0, last_brake_ = 0;
};

}  // namespace br
