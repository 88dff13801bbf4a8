// Alert dialog behaviour. The engine has no text layout, so the message's preferred size is
// estimated from its font size (half an em per character, 1.2 em per line, wrapped at the
// largest box) on the hidden measuring text "TempTextObject".
#include "game/ads/alert_message.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/scene/registry.h"

namespace br {

namespace {

const Registration<AlertMessage> reg("AlertMessage", [](TypeBuilder<AlertMessage>& t) {
  using A = AlertMessage;
  t.static_field("instance", &A::instance)
      .field("alertCanvasGroup", &A::alertCanvasGroup)
      .field("alertPanel", &A::alertPanel)
      .field("titleBoxRect", &A::titleBoxRect)
      .field("titleText", &A::titleText)
      .field("dialogueBoxRect", &A::dialogueBoxRect)
      .field("messageText", &A::messageText)
      .field("paddingForCanvasHorizontal", &A::paddingForCanvasHorizontal)
      .field("paddingForCanvasVertical", &A::paddingForCanvasVertical)
      .field("yesButton", &A::yesButton)
      .field("noButton", &A::noButton)
      .field("okayButton", &A::okayButton)
      .field("canvasRect", &A::canvasRect)
      .op("HideAlert", &A::HideAlert)
      .op("OnClick_YesButton", &A::OnClick_YesButton)
      .op("OnClick_NoButton", &A::OnClick_NoButton);
});

void set_active(const Ref<Object>& o, bool on) {
  if (Object* p = o.get()) p->set_active(on);
}

// Preferred size of `text` at `font_size`, wrapped to `max_width`.
Vec3 preferred_size(const std::string& text, float font_size, float max_width) {
  const float char_w = font_size * 0.5f, line_h = font_size * 1.2f;
  float widest = 0;
  int lines = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    float w = static_cast<float>(line.size()) * char_w;
    int wraps = max_width > 0 ? std::max(1, static_cast<int>(std::ceil(w / max_width))) : 1;
    lines += wraps;
    widest = std::max(widest, wraps > 1 ? max_width : w);
  }
  return {widest, static_cast<float>(std::max(lines, 1)) * line_h, 0};
}

}  // namespace

// ---- lifecycle -----------------------------------------------------------------------------

void AlertMessage::on_awake() {
  if (instance && instance.get() != this) {
    world()->destroy(object());
    return;
  }
  instance = this;
  make_measuring_text();
}

void AlertMessage::on_enable() { install_tap_to_close(); }
void AlertMessage::on_disable() { remove_tap_to_close(); }

Vec3 AlertMessage::largest_box() const {
  Vec3 canvas = canvasRect ? canvasRect->size : Vec3{1280, 720, 0};
  return {canvas.x - 2 * paddingForCanvasHorizontal, canvas.y - 2 * paddingForCanvasVertical, 0};
}

// A child of the alert's object, so it goes when the alert goes.
Object& AlertMessage::make_measuring_text() {
  if (Text* old = tempText.get()) world()->destroy(old->object());
  Object& o = world()->create("TempTextObject", &object());
  o.set_active(false);
  auto& text = o.add_component<Text>();
  if (Text* m = messageText.get()) text.font_size = m->font_size;
  auto& rect = o.add_component<RectTransform>();
  rect.size = largest_box();
  tempText = &text;
  return o;
}

// ---- showing -------------------------------------------------------------------------------

void AlertMessage::show_panel(const std::string& title, const std::string& message) {
  alertPanel->set_active(true);
  if (titleBoxRect) titleBoxRect->object().set_active(!title.empty());
  if (titleText) titleText->text = title;
  if (messageText) messageText->text = message;
  make_measuring_text();
  tempText->text = message;
  Vec3 box = largest_box();
  Vec3 size = preferred_size(message, tempText->font_size, box.x);
  if (dialogueBoxRect) dialogueBoxRect->size = {std::min(size.x, box.x), std::min(size.y, box.y), 0};
}

void AlertMessage::set_buttons(bool yes_no, bool okay) {
  set_active(yesButton, yes_no);
  set_active(noButton, yes_no);
  set_active(okayButton, okay);
}

void AlertMessage::install_tap_to_close() {
  Object* panel = alertPanel.get();
  if (!panel) return;
  if (!tap_to_close_) tap_to_close_ = &panel->add_component<Button>();
  BoundCall hide;
  hide.target = &object();
  hide.component = "AlertMessage";
  hide.operation = "HideAlert";
  tap_to_close_->on_click = {hide};
  tap_to_close_->set_enabled(true);
}

void AlertMessage::remove_tap_to_close() {
  // The engine cannot take a component off; the handler is emptied and switched off.
  if (Button* b = tap_to_close_.get()) {
    b->on_click.clear();
    b->set_enabled(false);
  }
}

void AlertMessage::ShowAlert(const std::string& title, const std::string& message) {
  set_buttons(false, false);
  install_tap_to_close();
  showAlertCalled = true;
  show_panel(title, message);
}

void AlertMessage::ShowOkAlert(const std::string& title, const std::string& message) {
  set_buttons(false, true);
  remove_tap_to_close();
  showAlertCalled = true;
  show_panel(title, message);
}

void AlertMessage::ShowYesNoAlert(const std::string& title, const std::string& message, std::function<void()> yes,
                                  std::function<void()> no) {
  set_buttons(true, false);
  remove_tap_to_close();
  Yes = std::move(yes);
  No = std::move(no);
  showAlertCalled = true;
  show_panel(title, message);
}

void AlertMessage::ShowAutoHideAlert(float displayTime, const std::string& title, const std::string& message) {
  set_buttons(false, false);
  install_tap_to_close();
  showAlertCalled = false;
  // A newer auto-hide replaces the running one: the old sequence sees its generation pass.
  start_sequence("ShowAndHideAlert", ShowAndHideAlert(++alertCoroutine, displayTime, title, message));
}

Sequence AlertMessage::ShowAndHideAlert(int generation, float displayTime, std::string title, std::string message) {
  show_panel(title, message);
  // Frame times add up in floats; the same tolerance as the engine's own waits.
  double elapsed = 0;
  while (elapsed + 1e-6 < displayTime) {
    co_await next_frame();
    if (generation != alertCoroutine || showAlertCalled) co_return;
    elapsed += world()->time().delta;
  }
  if (!showAlertCalled) HideAlert();
}

void AlertMessage::HideAlert() {
  showAlertCalled = false;
  alertPanel->set_active(false);
}

void AlertMessage::OnClick_YesButton() {
  if (Yes) Yes();
  HideAlert();
}

void AlertMessage::OnClick_NoButton() {
  if (No) No();
  HideAlert();
}

}  // namespace br
