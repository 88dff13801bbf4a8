// A generic alert dialog: title and message in a box sized to the message, with no buttons
// (tap to close), an okay button, yes/no buttons, or an auto-hide after a time. No code of the
// game calls it; buttons and scripts may. Depends on engine/ui.
#pragma once
#include <functional>
#include <string>

#include "engine/core/script.h"
#include "engine/ui/button.h"
#include "engine/ui/rect.h"
#include "engine/ui/text.h"

namespace br {

class AlertMessage : public Script {
 public:
  static inline Ref<AlertMessage> instance;

  Ref<Canvas> alertCanvasGroup;
  Ref<Object> alertPanel;
  Ref<RectTransform> titleBoxRect;
  Ref<Text> titleText;
  Ref<RectTransform> dialogueBoxRect;
  Ref<Text> messageText;
  float paddingForCanvasHorizontal = 0;
  float paddingForCanvasVertical = 0;
  std::function<void()> Yes;
  std::function<void()> No;
  Ref<Object> yesButton;
  Ref<Object> noButton;
  Ref<Object> okayButton;
  Ref<RectTransform> canvasRect;

  void on_awake() override;
  void on_enable() override;
  void on_disable() override;

  void ShowAlert(const std::string& title, const std::string& message);
  void ShowOkAlert(const std::string& title, const std::string& message);
  void ShowYesNoAlert(const std::string& title, const std::string& message, std::function<void()> yes,
                      std::function<void()> no);
  void ShowAutoHideAlert(float displayTime, const std::string& title, const std::string& message);
  void HideAlert();
  void OnClick_YesButton();
  void OnClick_NoButton();

  bool alert_showing_called() const { return showAlertCalled; }

 private:
  Sequence ShowAndHideAlert(int generation, float displayTime, std::string title, std::string message);
  void show_panel(const std::string& title, const std::string& message);
  void set_buttons(bool yes_no, bool okay);
  void install_tap_to_close();
  void remove_tap_to_close();
  Vec3 largest_box() const;
  Object& make_measuring_text();

  int alertCoroutine = 0;  // generation of the running auto-hide sequence; 0: none
  bool showAlertCalled = false;
  Ref<Text> tempText;
  Ref<Button> tap_to_close_;
};

}  // namespace br
