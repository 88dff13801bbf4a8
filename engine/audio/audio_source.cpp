// Sound source state and registration.
#include "engine/audio/audio_source.h"

#include "engine/scene/registry.h"

namespace br {
namespace {
float g_listener_volume = 1;
}

void AudioSource::play() {
  playing_ = true;
  ++plays_;
}
void AudioSource::stop() { playing_ = false; }
void AudioSource::on_enable() {
  if (play_on_awake && !playing_) play();
}
void AudioSource::on_disable() { playing_ = false; }

float AudioListener::volume() { return g_listener_volume; }
void AudioListener::set_volume(float v) { g_listener_volume = v; }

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
