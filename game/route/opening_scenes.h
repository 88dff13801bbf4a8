// OpeningScenes: plays the opening scene of the current mode-1 or mode-3 level as step rows
// (scripted_steps.h) and opens the objective panel at its end. The scene's content sits under
// this object: its first child is set 0, its second set 1. Depends on the step interpreter.
#pragma once
#include "engine/core/script.h"

namespace br {

class OpeningScenes : public Script {
 public:
  // Once per scene load: mode 1 and mode 3 each start their sequence, mode 2 none.
  void start() override;
};

}  // namespace br
