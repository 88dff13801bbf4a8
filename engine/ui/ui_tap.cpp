// Tap routing shared by the window's pointer and the console.
#include "engine/ui/ui_tap.h"

namespace br {

// Answers what a point on the screen reaches and can perform a whole tap there, asking the
// overlays first and the UI second. UiScreen::now fixes the size and repaints the overlays, so
// that hit_at sees their current regions; the layouts passed along should be made for that same
// size. reaches tests a button's middle without pressing, while tap_at presses and releases.
UiScreen UiScreen::now(const World& world) {
  UiScreen s;
  if (auto* layers = world.service<UiOverlays>()) {
    s.overlays = layers;
    // The painted width is 0 until a first paint, and then the reference size stays.
    if (layers->painted_width() > 0) s.width = layers->painted_width(), s.height = layers->painted_height();
    layers->paint(s.width, s.height);
  }
  return s;
}

std::string UiHit::describe() const {
  if (!layer.empty()) return "overlay " + layer;
  if (Object* o = object.get()) return o->path();
  return "scene";
}

UiHit hit_at(const UiScreen& screen, const UiLayout& layout, float x, float y) {
  UiHit hit;
  if (screen.overlays) hit.layer = screen.overlays->layer_at(x, y);
  if (hit.layer.empty())
    if (const UiElement* e = pick(layout, x, y)) hit.object = e->object;
  return hit;
}

std::optional<std::pair<float, float>> button_point(const UiLayout& layout, const Button& b) {
  for (const UiElement& e : layout.elements)
    if (e.button.get() == &b && e.rect.w > 0 && e.rect.h > 0)
      return std::pair{e.rect.x + e.rect.w / 2, e.rect.y + e.rect.h / 2};
  return std::nullopt;
}

bool reaches(const UiScreen& screen, const UiLayout& layout, const Button& b, UiHit* out) {
  auto point = button_point(layout, b);
  UiHit hit;
  bool reached = false;
  if (point) {
    hit = hit_at(screen, layout, point->first, point->second);
    // Compares the control the tap would work, not the element hit, so a label image on the button
    // still counts as reaching it.
    if (hit.layer.empty())
      if (const UiElement* e = pick(layout, point->first, point->second)) reached = e->tap_button.get() == &b;
  }
  if (out) *out = std::move(hit);
  return reached;
}

TapResult tap_at(World& world, const UiScreen& screen, UiPointers& pointers, float x, float y) {
  TapResult r;
  UiOverlays* layers = screen.overlays;
  const UiLayout layout = layout_ui(world, screen.width, screen.height);
  // Taken before the press, whose calls may change the scene.
  r.hit = hit_at(screen, layout, x, y);
  if (layers && layers->press(x, y)) {
    layers->release(x, y);
    // Once to deliver the tap, once more to cover what the tap left on screen.
    layers->paint(screen.width, screen.height);
    layers->paint(screen.width, screen.height);
    return r;
  }
  // An id apart from the mouse's -1, so the tap leaves a control held by the mouse alone.
  constexpr UiPointers::Id kTap = -2;
  pointers.press(kTap, layout, x, y);
  // Laid out again because the press calls may have hidden or moved the button, in which case the
  // release no longer lands on it.
  r.ran = pointers.release(kTap, layout_ui(world, screen.width, screen.height), x, y);
  return r;
}

}  // namespace br
