// LevelSelection: turns the one gameplay scene into the selected level: the mode's panel and
// scenery, the level's content, the vehicle's body at the level's start pose and its paint.
// Depends on the current selection and TruckLoad's bodies.
#pragma once
#include <vector>

#include "engine/core/script.h"
#include "engine/render/components.h"

namespace br {

class LevelSelection : public Script {
 public:
  // Level content and start poses per mode; entry L - 1 is level L.
  std::vector<Ref<Object>> levels;
  std::vector<Ref<Object>> levels_two;
  std::vector<Ref<Object>> levels_three;
  std::vector<Ref<Object>> player_pos;
  std::vector<Ref<Object>> player_pos_two;
  std::vector<Ref<Object>> player_pos_three;
  std::vector<Ref<Object>> level_mode_panel;  // entry m - 1 for mode m
  Ref<Object> environment;   // scenery of mode 1
  Ref<Object> environment3;  // scenery of mode 3
  Ref<Object> sit_drop_point;  // travels with the body in modes 1 and 3
  std::vector<MaterialRef> bus_material;  // entry carNumber - 1
  Ref<MeshRenderer> body1, door1;  // of Bus_1
  Ref<MeshRenderer> body2, door2;  // of Bus_2

  void on_awake() override;

  // Runs at the first frame update, once every object active at load has started.
  void select_level();
  Sequence texture_change();
};

}  // namespace br
