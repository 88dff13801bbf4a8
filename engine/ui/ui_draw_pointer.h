// One pointer (the mouse, or one finger) over the authored UI: a press on a button holds it
// (its press calls run), the release lets go (its release calls run) and, over the same
// button, runs its bound calls through Button::click(), the path the console's `click`
// takes; a press on a slider drags its value (or turns a rotary one) until the release.
// Depends on ui_draw_layout.h.
#pragma once
#include <cstdint>
#include <map>

#include "engine/ui/ui_draw_layout.h"

namespace br {

class UiPointer {
 public:
  // Returns whether the UI took the press (a control or an image is under it).
  bool press(const UiLayout& layout, float x, float y);
  void move(const UiLayout& layout, float x, float y);
  // Returns whether a button's calls ran.
  bool release(const UiLayout& layout, float x, float y);

  // The button shown pressed: held down with the pointer still over it.
  const Button* pressed_button() const { return over_ ? button_.get() : nullptr; }
  const Slider* held_slider() const { return slider_.get(); }
  bool holding() const { return button_ || slider_; }

 private:
  void drag(const UiLayout& layout, float x, float y);

  Ref<Button> button_;
  Ref<Slider> slider_;
  bool over_ = false;
  float grab_angle_ = 0, grab_value_ = 0;  // rotary sliders
};

// Every pointer at once: the mouse and each finger on a touch screen, by id, so one finger
// holds the gas while another turns the wheel.
class UiPointers {
 public:
  using Id = std::int64_t;
  static constexpr Id kMouse = -1;

  bool press(Id id, const UiLayout& layout, float x, float y) { return pointers_[id].press(layout, x, y); }
  void move(Id id, const UiLayout& layout, float x, float y);
  // Returns whether a button's calls ran.
  bool release(Id id, const UiLayout& layout, float x, float y);
  bool holding(Id id) const;
  bool holding_any() const;

  bool pressed(const Button* b) const;
  bool held(const Slider* s) const;

 private:
  std::map<Id, UiPointer> pointers_;
};

}  // namespace br
