// UI components' behaviour and registrations.
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/scene/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace br {

// Turns taps, holds and slider changes into runs of bound calls, and registers the UI components'
// fields under their authored names. Handlers update their own state first and then run a copy of
// the call list, so a call that comes back to the same control meets the new state and cannot
// disturb the loop.
bool Button::can_click() const { return interactable && is_live(); }

bool Button::click() {
  if (!can_click()) return false;
  // Copy: a call may change this button's list (e.g. by loading a scene later in the frame).
  auto calls = on_click;
  for (const auto& c : calls) c.run(*this);
  return true;
}

bool Button::press() {
  if (!can_click()) return false;
  pressed_ = true;
  auto calls = on_press;
  for (const auto& c : calls) c.run(*this);
  return true;
}

void Button::release() {
  // A held pedal lets go even when its button was hidden or switched off meanwhile.
  if (!pressed_) return;
  // Cleared before the calls run, so one that leads back here finds nothing held and on_release
  // runs once per press.
  pressed_ = false;
  auto calls = on_release;
  for (const auto& c : calls) c.run(*this);
}

// The order is on_press, on_release, on_click. click() checks again, so if a press call disables
// the button, the result is false although the first two lists ran.
bool Button::tap() {
  if (!press()) return false;
  release();
  return click();
}

void Slider::release() {
  // Goes through set_value, so springing back also runs the bound calls: a range of 0 to 10
  // reports 5, unless it is already there.
  if (spring_back) set_value((min_value + max_value) / 2);
}

std::string Button::label() const {
  // A Text that is found but empty gives an empty label; the object's name is used only when there
  // is no Text.
  if (auto* t = object().get_component_in_children<Text>()) return t->text;
  return object().name();
}

void Slider::set_value(float v) {
  v = std::clamp(v, min_value, max_value);
  // Compared after clamping, so pushing past an end is silent: at a maximum of 1, a value of 3
  // becomes 1 and nothing runs.
  if (v == value_) return;
  value_ = v;
  // The value is kept even when the slider isn't live; only the calls are skipped.
  if (!is_live()) return;
  auto calls = on_value_changed;
  for (const auto& c : calls) c.run(*this, v);
}

namespace {
const Registration<Text> text_reg("Text", [](TypeBuilder<Text>& t) {
  t.field("text", &Text::text).field("color", &Text::color).field("fontSize", &Text::font_size);
});
const Registration<Image> image_reg("Image", [](TypeBuilder<Image>& t) {
  t.property("fillAmount", &Image::fill_amount, &Image::set_fill_amount)
      .field("color", &Image::color)
      .field("sprite", &Image::sprite);
});
const Registration<Button> button_reg("Button", [](TypeBuilder<Button>& t) {
  t.field("interactable", &Button::interactable)
      .field("onClick", &Button::on_click)
      .field("onPress", &Button::on_press)
      .field("onRelease", &Button::on_release);
});
const Registration<Slider> slider_reg("Slider", [](TypeBuilder<Slider>& t) {
  // "value" is applied through set_value, which clamps to the range held at that moment. With the
  // default range of 0 to 1, a 5 applied before "maxValue" would end up as 1.
  t.field("minValue", &Slider::min_value)
      .field("maxValue", &Slider::max_value)
      .field("interactable", &Slider::interactable)
      .field("onValueChanged", &Slider::on_value_changed)
      .field("rotary", &Slider::rotary)
      .field("springBack", &Slider::spring_back)
      .property("value", &Slider::value, &Slider::set_value);
});
const Registration<Canvas> canvas_reg("Canvas", [](TypeBuilder<Canvas>& t) {
  t.field("referenceWidth", &Canvas::reference_width)
      .field("referenceHeight", &Canvas::reference_height)
      .field("sortOrder", &Canvas::sort_order);
});
const Registration<RectTransform> rect_reg("RectTransform", [](TypeBuilder<RectTransform>& t) {
  t.field("anchorMin", &RectTransform::anchor_min)
      .field("anchorMax", &RectTransform::anchor_max)
      .field("offset", &RectTransform::offset)
      .field("size", &RectTransform::size);
});
}  // namespace

}  // namespace br
