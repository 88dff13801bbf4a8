// MobileControls: the world's choice of on-screen driving controls, set by the menu and read
// by the gameplay scene. The component itself only carries the setting for scene files.
#pragma once
#include "engine/core/component.h"

namespace br {

enum class ControlScheme { touch_buttons, steering_wheel };

class MobileControls : public Behaviour {
 public:
  static ControlScheme scheme(World& world) { return static_cast<ControlScheme>(scheme_index(world)); }
  static void set_scheme(World& world, ControlScheme s) { scheme_index(world) = static_cast<int>(s); }

  // 0 touch buttons, 1 steering wheel; registered as the static field `scheme`.
  static int& scheme_index(World& world);
};

}  // namespace br
