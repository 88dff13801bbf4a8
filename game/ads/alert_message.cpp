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

// Drives one dialog panel in four modes: plain, okay, yes/no and timed. Each show method first
// sets the buttons and the tap-to-close state, then the show_alert_called_ flag, and leads to
// show_panel, which fills in the texts and sizes the box. hide_alert is the common exit, reached
// from the yes and no handlers, from a tap bound by operation name, or from the timed sequence.
// That sequence shares the flag and auto_hide_generation_ with the show methods and gives up when
// either tells it that another alert took over.
const Registration<AlertMessage> reg("AlertMessage", [](TypeBuilder<AlertMessage>& t) {
  using A = AlertMessage;
  t.instance_field("instance")
      .template keep<Ref<Canvas>>("alertCanvasGroup")
      .field("alertPanel", &A::alert_panel)
      .field("titleBoxRect", &A::title_box)
      .field("titleText", &A::title_text)
      .field("dialogueBoxRect", &A::dialogue_box)
      .field("messageText", &A::message_text)
      .field("paddingForCanvasHorizontal", &A::canvas_padding_horizontal)
      .field("paddingForCanvasVertical", &A::canvas_padding_vertical)
      .field("yesButton", &A::yes_button)
      .field("noButton", &A::no_button)
      .field("okayButton", &A::okay_button)
      .field("canvasRect", &A::canvas_rect)
      .op("HideAlert", &A::hide_alert)
      .op("OnClick_YesButton", &A::on_yes_clicked)
      .op("OnClick_NoButton", &A::on_no_clicked);
});

void set_active(const Ref<Object>& o, bool on) {
  if (Object* p = o.get()) p->set_active(on);
}

// Preferred size of `text` at `font_size`, wrapped to `max_width`.
Vec3 preferred_size(const std::string& text, float font_size, float max_width) {
  // At font size 20 a character counts as 10 wide and a line as 24 high, so 50 characters in a
  // width of 300 need 500 / 300, rounded up to 2 lines, and the result is 300 by 48.
  const float char_w = font_size * 0.5f, line_h = font_size * 1.2f;
  float widest = 0;
  int lines = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    float w = static_cast<float>(line.size()) * char_w;
    // An empty line has width 0 and would count as no line at all; the lower bound of 1 keeps it
    // as a blank one. A max_width of zero or less turns wrapping off, which also avoids dividing
    // by zero.
    int wraps = max_width > 0 ? std::max(1, static_cast<int>(std::ceil(w / max_width))) : 1;
    lines += wraps;
    widest = std::max(widest, wraps > 1 ? max_width : w);
  }
  // Empty text yields no line from getline, so the minimum of one keeps the box one line high.
  return {widest, static_cast<float>(std::max(lines, 1)) * line_h, 0};
}

}  // namespace

// ---- lifecycle -----------------------------------------------------------------------------

void AlertMessage::on_awake() {
  // This slot in the world's state is what instance() reads. The first alert takes it; a later one
  // destroys its own object and returns before it makes a measuring text.
  auto& self = world()->state<Ref<AlertMessage>>();
  if (self && self.get() != this) {
    world()->destroy(object());
    return;
  }
  self = this;
  make_measuring_text();
}

void AlertMessage::on_enable() { install_tap_to_close(); }
void AlertMessage::on_disable() { remove_tap_to_close(); }

// The padding counts on both sides: without a canvas rectangle, paddings of 40 and 60 leave 1200
// by 600 of the assumed 1280 by 720.
Vec3 AlertMessage::largest_box() const {
  Vec3 canvas = canvas_rect ? canvas_rect->size : Vec3{1280, 720, 0};
  return {canvas.x - 2 * canvas_padding_horizontal, canvas.y - 2 * canvas_padding_vertical, 0};
}

// A child of the alert's object, so it goes when the alert goes.
Object& AlertMessage::make_measuring_text() {
  // The previous measuring text goes first, so repeated shows do not pile up children.
  if (Text* old = measuring_text_.get()) world()->destroy(old->object());
  Object& o = world()->create("TempTextObject", &object());
  o.set_active(false);
  auto& text = o.add_component<Text>();
  if (Text* m = message_text.get()) text.font_size = m->font_size;
  auto& rect = o.add_component<RectTransform>();
  rect.size = largest_box();
  measuring_text_ = &text;
  return o;
}

// ---- showing -------------------------------------------------------------------------------

void AlertMessage::show_panel(const std::string& title, const std::string& message) {
  alert_panel->set_active(true);
  if (title_box) title_box->object().set_active(!title.empty());
  if (title_text) title_text->text = title;
  if (message_text) message_text->text = message;
  // Made anew for each show, so the estimate follows the message text's present font size.
  make_measuring_text();
  measuring_text_->text = message;
  Vec3 box = largest_box();
  Vec3 size = preferred_size(message, measuring_text_->font_size, box.x);
  // With a positive box width the estimate is already bounded in width but not in height, so a
  // long message is cut to the largest height here.
  if (dialogue_box) dialogue_box->size = {std::min(size.x, box.x), std::min(size.y, box.y), 0};
}

void AlertMessage::set_buttons(bool yes_no, bool okay) {
  set_active(yes_button, yes_no);
  set_active(no_button, yes_no);
  set_active(okay_button, okay);
}

void AlertMessage::install_tap_to_close() {
  Object* panel = alert_panel.get();
  if (!panel) return;
  // Added once and then reused, since the component stays on the panel after remove_tap_to_close.
  if (!tap_to_close_) tap_to_close_ = &panel->add_component<Button>();
  BoundCall hide;
  hide.target = &object();
  hide.component = "AlertMessage";
  hide.operation = "HideAlert";
  // Replacing the whole list, not appending to it, leaves one hide call per tap however often this
  // runs.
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

void AlertMessage::show_alert(const std::string& title, const std::string& message) {
  set_buttons(false, false);
  install_tap_to_close();
  // Makes a timed sequence that is still waiting stop at its next check, so it cannot hide this
  // alert when its time runs out.
  show_alert_called_ = true;
  show_panel(title, message);
}

void AlertMessage::show_ok_alert(const std::string& title, const std::string& message) {
  set_buttons(false, true);
  remove_tap_to_close();
  show_alert_called_ = true;
  show_panel(title, message);
}

void AlertMessage::show_yes_no_alert(const std::string& title, const std::string& message, std::function<void()> yes,
                                     std::function<void()> no) {
  set_buttons(true, false);
  // A tap handler left on by an earlier plain alert would close the question without an answer.
  remove_tap_to_close();
  on_yes = std::move(yes);
  on_no = std::move(no);
  show_alert_called_ = true;
  show_panel(title, message);
}

void AlertMessage::show_auto_hide_alert(float display_time, const std::string& title, const std::string& message) {
  set_buttons(false, false);
  install_tap_to_close();
  // Must be false before the sequence starts, or the flag of an earlier alert would end it after
  // its first frame.
  show_alert_called_ = false;
  // A newer auto-hide replaces the running one: the old sequence sees its generation pass.
  start_sequence("ShowAndHideAlert", show_and_hide(++auto_hide_generation_, display_time, title, message));
}

// The texts are taken by value because the coroutine can outlive the caller's strings.
Sequence AlertMessage::show_and_hide(int generation, float display_time, std::string title, std::string message) {
  show_panel(title, message);
  // Frame times add up in floats; the same tolerance as the engine's own waits.
  double elapsed = 0;
  // A display time of zero or less skips the loop, and the panel is hidden without waiting for a
  // frame.
  while (elapsed + 1e-6 < display_time) {
    co_await next_frame();
    if (generation != auto_hide_generation_ || show_alert_called_) co_return;
    elapsed += world()->time().delta;
  }
  if (!show_alert_called_) hide_alert();
}

void AlertMessage::hide_alert() {
  show_alert_called_ = false;
  alert_panel->set_active(false);
}

void AlertMessage::on_yes_clicked() {
  // The callbacks are optional; with none set, the click just hides the panel.
  if (on_yes) on_yes();
  hide_alert();
}

void AlertMessage::on_no_clicked() {
  if (on_no) on_no();
  hide_alert();
}

}  // namespace br
