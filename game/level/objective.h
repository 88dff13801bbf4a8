// Objective: the objective panel's script. Picks the instruction for the current mode and
// level, hands it to the typewriter, and on closing holds the vehicle until the engine is
// started. Depends on the current selection, Typewriter, GamePlay and the registry.
#pragma once
#include <string>
#include <vector>

#include "engine/core/script.h"
#include "engine/ui/text.h"

namespace br {

class Objective : public Script {
 public:
  Ref<Text> objective_text;
  std::vector<std::string> instructions;  // entries 0 to 20
  Ref<Object> engine_btn;

  // The first time the panel is shown after the scene loads.
  void start() override;

  void objective_panel();
  void disable_objective();
};

}  // namespace br
