// Press, drag and release over the laid-out UI.
#include "engine/ui/ui_draw_pointer.h"

#include <algorithm>
#include <cmath>

namespace br {
namespace {

// Turns presses, moves and releases into button and slider actions, looked up in the layout passed
// with the call. A UiPointer holds at most one control, chosen at the press; moves and the release
// then act on it wherever the pointer goes. UiPointers keeps one such state per id from press to
// release, and its queries search all of them.
constexpr float kQuarterTurn = 1.5707963f;

// `s` must not be null: elements without a slider hold null and would match.
const UiElement* element_of(const UiLayout& layout, const Slider* s) {
  for (const UiElement& e : layout.elements)
    if (e.slider.get() == s) return &e;
  return nullptr;
}

// A point straight right of the centre gives +1.57, one straight left -1.57.
float angle_round(const UiRect& r, float x, float y) {
  // Clockwise from straight up, as a wheel turns to the right.
  return std::atan2(x - (r.x + r.w / 2), (r.y + r.h / 2) - y);
}

}  // namespace

// True does not mean something is held: a plain image takes the press and nothing follows. A
// slider that is not interactable is passed over.
bool UiPointer::press(const UiLayout& layout, float x, float y) {
  button_ = nullptr;
  slider_ = nullptr;
  over_ = false;
  const UiElement* hit = pick(layout, x, y);
  if (!hit) return false;
  if (Slider* s = hit->tap_slider.get(); s && s->interactable) {
    slider_ = s;
    if (const UiElement* e = element_of(layout, s); e && s->rotary) {
      // Remembering the angle and value at the grab keeps a wheel from jumping to the finger,
      // while a bar moves to the pressed point at once.
      grab_angle_ = angle_round(e->rect, x, y);
      grab_value_ = s->value();
    } else {
      drag(layout, x, y);
    }
  } else if (Button* b = hit->tap_button.get()) {
    button_ = b;
    over_ = true;
    b->press();
  }
  return true;
}

void UiPointer::move(const UiLayout& layout, float x, float y) {
  if (slider_) drag(layout, x, y);
  if (button_) {
    // Picked anew on each move, so sliding off the button shows it unpressed and sliding back
    // restores it.
    const UiElement* hit = pick(layout, x, y);
    over_ = hit && hit->tap_button == button_;
  }
}

bool UiPointer::release(const UiLayout& layout, float x, float y) {
  // The last point counts too, both for the slider's value and for whether the button is still
  // under the pointer.
  move(layout, x, y);
  Button* b = button_.get();
  const bool over = over_;
  Slider* s = slider_.get();
  // Cleared before the calls below, so code they run sees this pointer as holding nothing.
  button_ = nullptr;
  slider_ = nullptr;
  over_ = false;
  if (s) s->release();
  if (!b) return false;
  b->release();
  // click() itself checks that the button is still live and interactable.
  return over && b->click();
}

void UiPointer::drag(const UiLayout& layout, float x, float y) {
  Slider* s = slider_.get();
  const UiElement* e = element_of(layout, s);
  // The slider may have left the layout during the drag; a zero width would divide by zero.
  if (!e || e->rect.w <= 0) return;
  if (s->rotary) {
    // From 3.0 to -3.0 the difference is -6.0, which the remainder turns into 0.28.
    float turn = angle_round(e->rect, x, y) - grab_angle_;
    // The shorter way round: a drag across the bottom does not jump a whole turn.
    turn = std::remainder(turn, 2 * 3.14159265f);
    // A quarter turn covers half the range: from 0 in -1..1, a turn of 0.785 gives 0.5.
    s->set_value(grab_value_ + turn / kQuarterTurn * (s->max_value - s->min_value) / 2);
    return;
  }
  // At x 150 on a bar from 100 to 300, t is 0.25; past the ends it stays at 0 or 1.
  float t = std::clamp((x - e->rect.x) / e->rect.w, 0.0f, 1.0f);
  s->set_value(s->min_value + t * (s->max_value - s->min_value));
}

void UiPointers::move(Id id, const UiLayout& layout, float x, float y) {
  if (auto it = pointers_.find(id); it != pointers_.end()) it->second.move(layout, x, y);
}

bool UiPointers::release(Id id, const UiLayout& layout, float x, float y) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return false;
  const bool ran = it->second.release(layout, x, y);
  // Fingers come and go; the entry (its references) goes with the finger.
  pointers_.erase(it);
  return ran;
}

bool UiPointers::holding(Id id) const {
  auto it = pointers_.find(id);
  return it != pointers_.end() && it->second.holding();
}

bool UiPointers::holding_any() const {
  for (const auto& [id, p] : pointers_)
    if (p.holding()) return true;
  return false;
}

bool UiPointers::pressed(const Button* b) const {
  // A pointer that presses nothing reports null, so without the check on `b` a null query would
  // match it.
  for (const auto& [id, p] : pointers_)
    if (b && p.pressed_button() == b) return true;
  return false;
}

bool UiPointers::held(const Slider* s) const {
  for (const auto& [id, p] : pointers_)
    if (s && p.held_slider() == s) return true;
  return false;
}

}  // namespace br
