// What a tap at a point of the screen reaches, topmost first: an overlay layer that covers
// it, else the topmost UI element that takes taps, else the scene. A whole tap (press and
// release at once) through the same routing as the window's pointer, for the console's
// `tap`, and whether a tap on a button's middle would reach that button (`click`,
// `buttons`). Headless there are no overlays and the screen is the reference 1280 x 720.
// Depends on ui_draw_layout.h, ui_draw_overlay.h and ui_draw_pointer.h.
#pragma once
#include <optional>
#include <string>

#include "engine/ui/ui_draw_layout.h"
#include "engine/ui/ui_draw_overlay.h"
#include "engine/ui/ui_draw_pointer.h"

namespace br {

// The screen taps land on: the window's size and overlays, or the reference layout.
struct UiScreen {
  float width = 1280, height = 720;
  UiOverlays* overlays = nullptr;
  // The screen as it is now: the overlays are painted (not drawn) first, so they cover
  // what they show now, not what they showed when the window last drew.
  static UiScreen now(const World& world);
};

struct UiHit {
  std::string layer;  // the overlay layer that took it; empty: none did
  Ref<Object> object; // the UI element hit under the overlays; null: the scene
  // "overlay NAME", the element's path, or "scene".
  std::string describe() const;
};

UiHit hit_at(const UiScreen& screen, const UiLayout& layout, float x, float y);

// Where a tap on `b` lands: the middle of its rect; none when it is not on screen.
std::optional<std::pair<float, float>> button_point(const UiLayout& layout, const Button& b);
// Whether a tap on `b`'s middle reaches it; `hit` (when given) gets what it reaches.
bool reaches(const UiScreen& screen, const UiLayout& layout, const Button& b, UiHit* hit = nullptr);

struct TapResult {
  UiHit hit;
  bool ran = false;  // a button's calls ran
};
// Press and release at (x, y) with pointer `id` of `pointers`. Overlays are painted after
// it (without drawing) so their buttons see the tap at once.
TapResult tap_at(World& world, const UiScreen& screen, UiPointers& pointers, float x, float y);

}  // namespace br
