// The level pages' lock display: opens the level buttons that saved progress allows.
// Computed once when the menu scene starts; depends on the store through game/state.
#pragma once
#include <vector>

#include "engine/core/object.h"
#include "engine/core/script.h"

namespace br {

class LevelLockImages : public Script {
 public:
  // Per mode, three parallel arrays: entry k belongs to level k + 2 of the mode.
  std::vector<Ref<Object>> lock_image, level_btns, done_image;
  std::vector<Ref<Object>> lock_image1, level_btns1, done_image1;
  std::vector<Ref<Object>> lock_image2, level_btns2, done_image2;

  void start() override;

  // n: the stored progress value of the mode.
  void unlock(int n);
  void unlock1(int n);
  void unlock2(int n);
};

}  // namespace br
