// UI layout: one walk per canvas, parents before children, and the tap pick over it.
#include "engine/ui/ui_draw_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"

namespace br {
namespace {

// Flattens the live canvases into one list of window-pixel rects in paint order, and finds what a
// point hits by reading that list from the end. layout_ui collects and sorts the canvases, then
// lay_out recurses through each with the whole window as its first rect. On the way down, a child
// gets its rect from place_rect and inherits the nearest control above it. pick depends on parents
// being appended before their children.
struct Controls {
  Button* button = nullptr;
  Slider* slider = nullptr;
};

template <class T>
T* live(const Object& o) {
  for (T* c : o.get_components<T>())
    if (c->is_live()) return c;
  return nullptr;
}

// `rect` is where `o` sits; its children are placed inside it.
void lay_out(const Object& o, const UiRect& rect, float scale, Controls above, std::vector<UiElement>& out) {
  if (!o.active_in_hierarchy()) return;
  UiElement e;
  e.object = const_cast<Object*>(&o);
  e.rect = rect;
  e.scale = scale;
  e.image = live<Image>(o);
  e.text = live<Text>(o);
  e.button = live<Button>(o);
  e.slider = live<Slider>(o);
  // Both are replaced together, so a nested button also drops the slider above it. `above` is a
  // copy, so siblings keep the outer control.
  if (e.button || e.slider) above = {e.button.get(), e.slider.get()};
  e.tap_button = above.button;
  e.tap_slider = above.slider;
  e.takes_taps = e.image || e.button || e.slider;
  if (e.image || e.text || e.button || e.slider) out.push_back(std::move(e));
  for (const auto& ch : o.children())
    lay_out(*ch, place_rect(ch->get_component<RectTransform>(), rect, scale), scale, above, out);
}

void find_canvases(const Object& o, std::vector<const Canvas*>& out) {
  if (!o.active_in_hierarchy()) return;
  if (auto* c = o.get_component<Canvas>()) {
    // A disabled canvas hides all it holds; a canvas inside it is part of it.
    if (c->is_live()) out.push_back(c);
    return;
  }
  for (const auto& ch : o.children()) find_canvases(*ch, out);
}

}  // namespace

float canvas_scale(const Canvas& canvas, float width, float height) {
  // Without a usable reference size the ratios below would divide by zero, so the canvas is laid
  // out unscaled.
  if (canvas.reference_width <= 0 || canvas.reference_height <= 0) return 1;
  // With a 1280 x 720 reference, a 2560 x 720 window gives sqrt(2 * 1), about 1.41.
  return std::sqrt((width / canvas.reference_width) * (height / canvas.reference_height));
}

UiRect place_rect(const RectTransform* rt, const UiRect& parent, float scale) {
  if (!rt) return parent;
  float left = parent.x + rt->anchor_min.x * parent.w, right = parent.x + rt->anchor_max.x * parent.w;
  // Anchors count up from the bottom and pixels down from the top, so the max anchor gives the top
  // edge.
  float top = parent.y + (1 - rt->anchor_max.y) * parent.h, bottom = parent.y + (1 - rt->anchor_min.y) * parent.h;
  // With equal anchors the span is 0 and `size` alone counts: 200 at scale 1.5 is 300 pixels. A
  // negative `size` shrinks the span, and at 0 the rect contains no point.
  float w = std::max(0.0f, right - left + rt->size.x * scale);
  float h = std::max(0.0f, bottom - top + rt->size.y * scale);
  float cx = (left + right) * 0.5f + rt->offset.x * scale;
  float cy = (top + bottom) * 0.5f - rt->offset.y * scale;
  return {cx - w * 0.5f, cy - h * 0.5f, w, h};
}

UiLayout layout_ui(const World& world, float width, float height) {
  UiLayout layout;
  layout.width = width;
  layout.height = height;
  std::vector<const Canvas*> canvases;
  for (const auto& r : world.roots()) find_canvases(*r, canvases);
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sort_order < b->sort_order; });
  const UiRect screen{0, 0, width, height};
  // A canvas covers the window whatever its own rect says.
  for (const Canvas* c : canvases) lay_out(c->object(), screen, canvas_scale(*c, width, height), {}, layout.elements);
  return layout;
}

const UiElement* pick(const UiLayout& layout, float x, float y) {
  for (auto it = layout.elements.rbegin(); it != layout.elements.rend(); ++it)
    if (it->takes_taps && it->rect.contains(x, y)) return &*it;
  return nullptr;
}

}  // namespace br
