// OpeningScenes: plays the opening scene of the current mode-1 or mode-3 level and
// opens the objective panel at its end. The scene's content sits under this object: its first
// child is set 0, its second set 1. Depends on GamePlay, TruckLoad, the registry and walkers.
#pragma once
#include "engine/core/script.h"

namespace br {

class OpeningScenes : public Script {
 public:
  // Once per scene load: mode 1 and mode 3 each start their sequence, mode 2 none.
  void start() override;

 private:
  Sequence mode1_scene();
  Sequence mode3_scene();

  Object& set(int index) const;
};

}  // namespace br
