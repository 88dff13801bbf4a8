// MobileControls: the process-wide choice of on-screen driving controls, set by the menu and
// read by the gameplay scene. The component itself only carries the setting for scene files.
#pragma once
#include "engine/core/component.h"

namespace br {

enum class ControlScheme { touch_buttons, steering_wheel };

class MobileControls : public Behaviour {
 public:
  static ControlScheme scheme() { return static_cast<ControlScheme>(scheme_index_); }
  static void set_scheme(ControlScheme s) { scheme_index_ = static_cast<int>(s); }

  // 0 touch buttons, 1 steering wheel; registered as the static field `scheme`.
  static inline int scheme_index_ = 0;
};

}  // namespace br
