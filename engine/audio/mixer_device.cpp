// SDL audio: the device's callback runs on SDL's audio thread and asks the mixer.
#include "engine/audio/mixer_device.h"

#include <SDL.h>

namespace br {

// Runs one SDL output device and fills its buffers from a Mixer. open() gets the device and its
// real rate, play() hands over the mixer and starts playback, and SDL then calls callback() on its
// audio thread until paused or closed.
AudioDevice::~AudioDevice() { close(); }

bool AudioDevice::open(std::string& why) {
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = std::string("no audio: ") + SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &AudioDevice::callback;
  want.userdata = this;
  // Only the rate may differ from the request, so callback() can rely on stereo floats.
  id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (id_ == 0) {
    why = std::string("no audio device: ") + SDL_GetError();
    return false;
  }
  rate_ = have.freq;
  return true;
}

void AudioDevice::play(Mixer& mixer) {
  if (!id_) return;
  // The lock keeps callback() from running while the pointer changes.
  SDL_LockAudioDevice(id_);
  mixer_ = &mixer;
  SDL_UnlockAudioDevice(id_);
  SDL_PauseAudioDevice(id_, 0);
}

void AudioDevice::set_paused(bool paused) {
  if (!id_ || paused == paused_) return;
  paused_ = paused;
  SDL_PauseAudioDevice(id_, paused ? 1 : 0);
}

void AudioDevice::close() {
  // Closing ends the callbacks, so mixer_ is cleared only afterwards.
  if (id_) SDL_CloseAudioDevice(id_);
  id_ = 0;
  mixer_ = nullptr;
}

void AudioDevice::callback(void* self, std::uint8_t* stream, int bytes) {
  auto* device = static_cast<AudioDevice*>(self);
  auto* out = reinterpret_cast<float*>(stream);
  // A frame is two floats: 8192 bytes make 1024 frames.
  const int frames = bytes / static_cast<int>(2 * sizeof(float));
  if (device->mixer_)
    device->mixer_->mix(out, frames);
  else
    SDL_memset(stream, 0, static_cast<std::size_t>(bytes));
}

}  // namespace br
