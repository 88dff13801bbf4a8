// TimerTest: the gameplay HUD's level countdown, level number, hits left and level coins.
// The time-out fails the level through GamePlay. Depends on the current selection.
#pragma once
#include <string>

#include "engine/core/script.h"
#include "engine/ui/text.h"

namespace br {

class TimerTest : public Script {
 public:
  // Holds the level's limit in seconds until start-up reads it, then the time left as mm:ss.
  Ref<Text> levelTime;
  Ref<Text> levelNo;  // the level number label, not the selection's level
  int hitCounter = 3;  // lowered by the route events, which decide on failure themselves
  Ref<Text> HitCounttext;
  int levelcoin = 0;  // shown, never earned
  Ref<Text> levelcointext;

 private:
  std::string str;

 public:
  float timer = 0;
  float timerMinuts = 0;
  float timerSeconds = 0;

 private:
  bool isTimer = false;

 public:

  void on_awake() override;
  void start() override;
  void update() override;

  void LevelsTimer();
  Sequence loadFail();

  bool timer_running() const { return isTimer; }
  const std::string& limit_text() const { return str; }
};

}  // namespace br
