// City doors and barrier gates that open for the player's vehicle: DoorScript plays its own
// animation controller's states, AnimationControl its guard's and its barrier's (children
// 0 and 1). Both react only to colliders on objects tagged "Player".
#pragma once
#include "engine/audio/audio_source.h"
#include "engine/core/script.h"

namespace br {

class DoorScript : public Script {
 public:
  void on_trigger_enter(Collider& other) override;
  void on_trigger_exit(Collider& other) override;

 private:
  Sequence open(Ref<Object> other);
  Sequence close(Ref<Object> other);
};

class AnimationControl : public Script {
 public:
  Ref<AudioSource> barrier_up;

  void on_trigger_enter(Collider& other) override;
  void on_trigger_exit(Collider& other) override;
};

}  // namespace br
