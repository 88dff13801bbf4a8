// LevelFailCountdown: a three-two-one countdown that fails the level. Its object stays
// inactive in the authored scene until the route is meant to fail. Depends on GamePlay.
#pragma once
#include "engine/core/script.h"

namespace br {

class LevelFailCountdown : public Script {
 public:
  Ref<Object> three;
  Ref<Object> two;
  Ref<Object> one;

  // Wake is the object's first activation: the countdown starts there, in game time.
  void on_awake() override;

 private:
  Sequence countdown();
};

}  // namespace br
