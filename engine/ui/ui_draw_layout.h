// Lays out the authored UI in window pixels and finds what a tap hits, without drawing.
// Each live canvas that has no canvas above it covers the window, scaled from its reference
// size by the geometric mean of the width and height ratios, so layouts keep their
// proportions at phone and desktop aspect ratios. A rect's box spans its anchors (0..1 of
// the parent rect, y up from the bottom), grown by `size` and moved by `offset` in
// reference pixels; an object without a RectTransform fills its parent.
// Depends on the UI components (engine/ui/*.h).
#pragma once
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace br {

struct UiRect {
  float x = 0, y = 0, w = 0, h = 0;  // pixels, top-left origin
  bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// One object of a canvas that shows or takes something, in drawing order.
struct UiElement {
  Ref<Object> object;
  UiRect rect;
  float scale = 1;  // reference pixels to window pixels
  Ref<Image> image;
  Ref<Text> text;
  Ref<Button> button;
  Ref<Slider> slider;
  // The control a tap here works: the nearest button or slider at or above, inside the
  // canvas, as a tap on a button's label presses the button.
  Ref<Button> tap_button;
  Ref<Slider> tap_slider;
  // Images, buttons and sliders take taps; what they cover gets none. Texts let taps through.
  bool takes_taps = false;
};

struct UiLayout {
  float width = 0, height = 0;
  std::vector<UiElement> elements;  // canvases by sort order (then scene order), parents first
};

float canvas_scale(const Canvas& canvas, float width, float height);
// The rect of `rect` (nullptr: fill) inside `parent` at `scale`.
UiRect place_rect(const RectTransform* rect, const UiRect& parent, float scale);
UiLayout layout_ui(const World& world, float width, float height);
// The topmost element that takes a tap at (x, y); nullptr when the tap reaches the scene.
const UiElement* pick(const UiLayout& layout, float x, float y);

}  // namespace br
