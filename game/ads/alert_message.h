// A generic alert dialog: title and message in a box sized to the message, with no buttons
// (tap to close), an okay button, yes/no buttons, or an auto-hide after a time. No code of the
// game calls it; buttons and scripts may. One per world. Depends on engine/ui.
#pragma once
#include <functional>
#include <string>

#include "engine/core/script.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/rect.h"
#include "engine/ui/text.h"

namespace br {

class AlertMessage : public Script {
 public:
  Ref<Object> alert_panel;
  Ref<RectTransform> title_box;
  Ref<Text> title_text;
  Ref<RectTransform> dialogue_box;
  Ref<Text> message_text;
  float canvas_padding_horizontal = 0;
  float canvas_padding_vertical = 0;
  std::function<void()> on_yes;
  std::function<void()> on_no;
  Ref<Object> yes_button;
  Ref<Object> no_button;
  Ref<Object> okay_button;
  Ref<RectTransform> canvas_rect;

  // The world's alert, or null.
  static AlertMessage* instance(World* w) { return w ? w->state<Ref<AlertMessage>>().get() : nullptr; }

  void on_awake() override;
  void on_enable() override;
  void on_disable() override;

  void show_alert(const std::string& title, const std::string& message);
  void show_ok_alert(const std::string& title, const std::string& message);
  void show_yes_no_alert(const std::string& title, const std::string& message, std::function<void()> yes,
                         std::function<void()> no);
  void show_auto_hide_alert(float display_time, const std::string& title, const std::string& message);
  void hide_alert();
  void on_yes_clicked();
  void on_no_clicked();

  bool alert_showing_called() const { return show_alert_called_; }

 private:
  Sequence show_and_hide(int generation, float display_time, std::string title, std::string message);
  void show_panel(const std::string& title, const std::string& message);
  void set_buttons(bool yes_no, bool okay);
  void install_tap_to_close();
  void remove_tap_to_close();
  Vec3 largest_box() const;
  Object& make_measuring_text();

  int auto_hide_generation_ = 0;  // of the running auto-hide sequence; 0: none
  bool show_alert_called_ = false;
  Ref<Text> measuring_text_;
  Ref<Button> tap_to_close_;
};

}  // namespace br
