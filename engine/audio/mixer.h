// The mixer: one voice per playing sound source, at the source's volume times the
// listener's, looped or once. The main thread matches voices to the world's sources once
// per frame (play restarts a voice, stop or disable ends it, a one-shot that ran out is
// reported to its source); the audio thread mixes. Depends on audio_source.h and
// mixer_clips.h; mixer_device.h plays it through SDL.
#pragma once
#include <mutex>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/mixer_clips.h"
#include "engine/core/world.h"

namespace br {

class Mixer {
 public:
  Mixer(ClipLibrary& clips, int output_rate) : clips_(clips), rate_(output_rate) {}

  // Main thread, once per frame, after the world's frame.
  void sync(const World& world);
  // Audio thread: writes `frames` interleaved stereo frames.
  void mix(float* out, int frames);
  std::size_t voice_count();

 private:
  struct Voice {
    Ref<AudioSource> source;
    int plays = 0;  // the source's play count when this voice started
    std::shared_ptr<const SoundClip> clip;
    double position = 0, step = 1;
    bool loop = false;
    float gain = 1;
    bool done = false;
  };

  ClipLibrary& clips_;
  int rate_;
  std::mutex mutex_;  // voices_ is shared with the audio thread
  std::vector<Voice> voices_;
};

}  // namespace br
