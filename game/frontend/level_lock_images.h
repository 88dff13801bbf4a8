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
  std::vector<Ref<Object>> LockImage, LevelBtns, DoneImage;
  std::vector<Ref<Object>> LockImage1, LevelBtns1, DoneImage1;
  std::vector<Ref<Object>> LockImage2, LevelBtns2, DoneImage2;

  void start() override;

  // n: the stored progress value of the mode.
  void unlock(int n);
  void unlock1(int n);
  void unlock2(int n);
};

}  // namespace br
