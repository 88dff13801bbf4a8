// Sound sources and the listener's overall volume. The window's mixer plays the clips;
// headless, a source only keeps its state (playing, play count) for scripts and tests.
#pragma once
#include <string>

#include "engine/core/component.h"

namespace br {

class AudioSource : public Behaviour {
 public:
  std::string clip;
  float volume = 1;
  bool loop = false;
  bool play_on_awake = false;

  void play();
  void stop();
  bool is_playing() const { return playing_; }
  int play_count() const { return plays_; }
  // The mixer reports a one-shot clip that ran out.
  void finished() { playing_ = false; }

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  bool playing_ = false;
  int plays_ = 0;
};

// The listener's overall volume, one per world.
struct AudioListener {
  float volume = 1;

  static AudioListener& of(World& world);
  // 1 where the world has not set one.
  static float volume_in(const World& world);
};

}  // namespace br
