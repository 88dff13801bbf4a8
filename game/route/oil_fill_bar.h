// OilFillBar: the draining bar of mode 3 level 9, on the bar that holds the
// registry's ImageFill. It drains by frames, not seconds, and fails the level when empty.
// Depends on the level-object registry and GamePlay.
#pragma once
#include "engine/core/script.h"

namespace br {

class OilFillBar : public Script {
 public:
  static constexpr float kDrainPerFrame = 0.0001f;

  // Runs only while the bar is shown: the registry shows it, pausing hides it.
  void update() override;
};

}  // namespace br
