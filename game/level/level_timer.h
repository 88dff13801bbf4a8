// LevelTimer: the gameplay HUD's level countdown, level number, hits left and level coins.
// The time-out fails the level through GamePlay. Depends on the current selection.
#pragma once
#include <string>

#include "engine/core/script.h"
#include "engine/ui/text.h"

namespace br {

class LevelTimer : public Script {
 public:
  // Holds the level's limit in seconds until start-up reads it, then the time left as mm:ss.
  Ref<Text> level_time;
  Ref<Text> level_no;  // the level number label, not the selection's level
  int hit_counter = 3;  // lowered by the route events, which decide on failure themselves
  Ref<Text> hit_count_text;
  int levelcoin = 0;  // shown, never earned
  Ref<Text> levelcointext;

 private:
  std::string str;

 public:
  float timer = 0;
  float timer_minutes = 0;
  float timer_seconds = 0;

 private:
  bool is_timer = false;

 public:

  void on_awake() override;
  void start() override;
  void update() override;

  void levels_timer();
  Sequence load_fail();

  bool timer_running() const { return is_timer; }
  const std::string& limit_text() const { return str; }
};

}  // namespace br
