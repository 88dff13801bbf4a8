// Press, drag and release over the laid-out UI.
#include "engine/ui/ui_draw_pointer.h"

#include <algorithm>

namespace br {

bool UiPointer::press(const UiLayout& layout, float x, float y) {
  button_ = nullptr;
  slider_ = nullptr;
  over_ = false;
  const UiElement* hit = pick(layout, x, y);
  if (!hit) return false;
  if (Slider* s = hit->tap_slider.get(); s && s->interactable) {
    slider_ = s;
    drag(layout, x);
  } else if (hit->tap_button) {
    button_ = hit->tap_button;
    over_ = true;
  }
  return true;
}

void UiPointer::move(const UiLayout& layout, float x, float y) {
  if (slider_) drag(layout, x);
  if (button_) {
    const UiElement* hit = pick(layout, x, y);
    over_ = hit && hit->tap_button == button_;
  }
}

bool UiPointer::release(const UiLayout& layout, float x, float y) {
  move(layout, x, y);
  Button* b = over_ ? button_.get() : nullptr;
  button_ = nullptr;
  slider_ = nullptr;
  over_ = false;
  // click() itself checks that the button is still live and interactable.
  return b && b->click();
}

void UiPointer::drag(const UiLayout& layout, float x) {
  Slider* s = slider_.get();
  for (const UiElement& e : layout.elements) {
    if (e.slider.get() != s || e.rect.w <= 0) continue;
    float t = std::clamp((x - e.rect.x) / e.rect.w, 0.0f, 1.0f);
    s->set_value(s->min_value + t * (s->max_value - s->min_value));
    return;
  }
}

}  // namespace br
