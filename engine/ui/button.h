// A UI button: a tap runs its bound calls, only while it is active in the hierarchy,
// enabled and interactable. Held controls also have calls for the pointer going down on
// the button and coming up again, wherever it is then (like an event trigger).
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/bound_call.h"

namespace br {

class Button : public Behaviour {
 public:
  bool interactable = true;
  std::vector<BoundCall> on_click;
  std::vector<BoundCall> on_press;
  std::vector<BoundCall> on_release;

  bool can_click() const;
  // Returns whether the tap ran.
  bool click();
  // The pointer went down on the button: runs `on_press` when it can be clicked; returns
  // whether it did. A release follows only a press that ran.
  bool press();
  void release();
  // A whole tap: press, release, click (the console's `click`). Returns whether it ran.
  bool tap();
  // The label of the first Text on the button or its children.
  std::string label() const;

 private:
  bool pressed_ = false;
};

}  // namespace br
