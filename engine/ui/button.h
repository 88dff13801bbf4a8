// A UI button: a tap runs its bound calls, only while it is active in the hierarchy,
// enabled and interactable.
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

  bool can_click() const;
  // Returns whether the tap ran.
  bool click();
  // The label of the first Text on the button or its children.
  std::string label() const;
};

}  // namespace br
