// The pointer (mouse or touch) over the authored UI: a press on a button holds it, and a
// release over the same button runs its bound calls through Button::click(), the path the
// console's `click` takes; a press on a slider drags its value. Depends on ui_draw_layout.h.
#pragma once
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
  void drag(const UiLayout& layout, float x);

  Ref<Button> button_;
  Ref<Slider> slider_;
  bool over_ = false;
};

}  // namespace br
