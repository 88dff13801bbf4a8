// LevelSeletion: turns the one gameplay scene into the selected level: the mode's panel and
// scenery, the level's content, the vehicle's body at the level's start pose and its paint.
// Depends on the current selection and TruckLoad's bodies.
#pragma once
#include <vector>

#include "engine/core/script.h"
#include "engine/render/components.h"

namespace br {

class LevelSeletion : public Script {
 public:
  // Level content and start poses per mode; entry L - 1 is level L.
  std::vector<Ref<Object>> levels;
  std::vector<Ref<Object>> levelsTwo;
  std::vector<Ref<Object>> levelsThree;
  std::vector<Ref<Object>> PlayerPos;
  std::vector<Ref<Object>> PlayerPosTwo;
  std::vector<Ref<Object>> PlayerPosThree;
  std::vector<Ref<Object>> LevelModePanel;  // entry m - 1 for mode m
  Ref<Object> Environment;   // scenery of mode 1
  Ref<Object> Environment3;  // scenery of mode 3
  Ref<Object> Sit_Drop_Point;  // travels with the body in modes 1 and 3
  std::vector<MaterialRef> BusMaterial;  // entry carNumber - 1
  Ref<MeshRenderer> Body1, Door1;  // of Bus_1
  Ref<MeshRenderer> Body2, Door2;  // of Bus_2

  void on_awake() override;

  // Runs at the first frame update, once every object active at load has started.
  void selectLevel();
  Sequence TextureChange();
};

}  // namespace br
