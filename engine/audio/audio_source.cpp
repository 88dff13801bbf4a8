// Sound source state and registration.
#include "engine/audio/audio_source.h"

#include "engine/core/world.h"
#include "engine/scene/registry.h"

namespace br {

// Tracks whether a source is playing and how often it was started, without touching any sound
// itself. Each play raises the count even if the source is already playing, which lets a reader
// tell a restart from a continued play.
void AudioSource::play() {
  playing_ = true;
  ++plays_;
}
void AudioSource::stop() { playing_ = false; }
void AudioSource::on_enable() {
  // A source already playing when it is enabled is not started and counted a second time.
  if (play_on_awake && !playing_) play();
}
void AudioSource::on_disable() { playing_ = false; }

AudioListener& AudioListener::of(World& world) { return world.state<AudioListener>(); }
float AudioListener::volume_in(const World& world) {
  const AudioListener* l = world.find_state<AudioListener>();
  return l ? l->volume : 1.0f;
}

namespace {
const Registration<AudioSource> reg("AudioSource", [](TypeBuilder<AudioSource>& t) {
  t.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::play_on_awake)
      .readonly("isPlaying", &AudioSource::is_playing)
      .readonly("playCount", &AudioSource::play_count)
      .op("Play", &AudioSource::play)
      .op("Stop", &AudioSource::stop);
});
}  // namespace

}  // namespace br
