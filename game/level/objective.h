// Objective: the objective panel's script. Picks the instruction for the current mode and
// level, hands it to the typewriter, and on closing holds the vehicle until the engine is
// started. Depends on the current selection, TextTypeWritter, GamePlay and the registry.
#pragma once
#include <string>
#include <vector>

#include "engine/core/script.h"
#include "engine/ui/text.h"

namespace br {

class Objective : public Script {
 public:
  Ref<Text> ObjectiveText;
  std::vector<std::string> Instructions;  // entries 0 to 20
  Ref<Object> EngineBtn;

  // The first time the panel is shown after the scene loads.
  void start() override;

  void ObjectivePanel();
  void DisableObjective();
};

}  // namespace br
