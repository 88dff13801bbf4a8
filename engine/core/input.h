// Input as read at the start of a frame: the back key, the pointer and driving axes.
// One-shot presses last for the frame after they were reported, then clear.
#pragma once

namespace br {

struct Input {
  // One-shot, cleared at the end of the frame that saw them.
  bool back_key = false;
  bool next_view = false;
  bool horn = false;
  // Held.
  float throttle = 0;  // -1 reverse .. 1 forward
  float steer = 0;     // -1 left .. 1 right
  float brake = 0;     // 0 .. 1
  bool pointer_down = false;
  float pointer_x = 0, pointer_y = 0;  // pixels from the top-left

  void clear_presses() { back_key = next_view = horn = false; }
};

}  // namespace br
