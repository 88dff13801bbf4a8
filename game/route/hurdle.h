// Hurdle: each hit by the player's vehicle costs one of the level's allowed hits, warns for
// a second, and fails the level once none are left. Depends on LevelTimer and GamePlay.
#pragma once
#include "engine/audio/audio_source.h"
#include "engine/core/script.h"

namespace br {

class Hurdle : public Script {
 public:
  Ref<Object> drive_carefully_text;
  Ref<AudioSource> hurdle_clip;

  void start() override;
  void on_collision_enter(Collider& other) override;

 private:
  Sequence hit(Ref<Object> other);
};

}  // namespace br
