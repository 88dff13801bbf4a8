// The engine's clocks. Game time follows the time scale; real time does not.
// In a window real time follows the wall clock; headless it advances by the fixed frame time.
#pragma once
#include <cstdint>

namespace br {

struct Time {
  double time = 0;         // game seconds since the game started, at the start of this frame
  float delta = 0;         // game seconds of this frame (real frame time, capped, times scale)
  double real_time = 0;    // real seconds since start
  float real_delta = 0;    // real seconds of this frame, capped
  float scale = 1;         // time scale; 0 stops game time
  std::uint64_t frame = 0; // frames run so far

  static constexpr float kMaxFrame = 1.0f / 3.0f;

  // `game_scale`: the time scale, or 0 in a paused frame.
  void advance(double real_frame_seconds, float game_scale) {
    float rd = static_cast<float>(real_frame_seconds);
    if (rd > kMaxFrame) rd = kMaxFrame;
    if (rd < 0) rd = 0;
    real_delta = rd;
    delta = rd * game_scale;
    real_time += rd;
    time += delta;
    ++frame;
  }
};

}  // namespace br
