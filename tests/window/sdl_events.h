// Pointer events pushed into SDL's queue as a mouse or a touch screen would send them; the
// window takes them at its next poll().
#pragma once
#include <SDL.h>

namespace br::testing {

inline void push_mouse(Uint32 type, float x, float y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = static_cast<int>(x);
    e.motion.y = static_cast<int>(y);
    e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<int>(x);
    e.button.y = static_cast<int>(y);
  }
  SDL_PushEvent(&e);
}

inline void push_click(float x, float y) {
  push_mouse(SDL_MOUSEBUTTONDOWN, x, y);
  push_mouse(SDL_MOUSEBUTTONUP, x, y);
}

// A finger at window pixel (x, y) of a width x height window (SDL sends 0..1).
inline void push_finger(Uint32 type, SDL_FingerID finger, float x, float y, int width, int height) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x / static_cast<float>(width);
  e.tfinger.y = y / static_cast<float>(height);
  SDL_PushEvent(&e);
}

}  // namespace br::testing
