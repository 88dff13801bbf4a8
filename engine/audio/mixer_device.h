// The SDL audio device that plays a Mixer. Where there is no device (a server without
// sound, SDL_AUDIODRIVER=dummy) open() says why and the game runs silent.
// Depends on SDL2 and mixer.h.
#pragma once
#include <cstdint>
#include <string>

#include "engine/audio/mixer.h"

namespace br {

class AudioDevice {
 public:
  AudioDevice() = default;
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;
  ~AudioDevice();

  // Opens the default output (stereo float, 48 kHz or what the device prefers); false
  // with `why` set when there is none. Nothing sounds until play().
  bool open(std::string& why);
  int rate() const { return rate_; }
  // Starts pulling samples from `mixer`, which must outlive this device or its close().
  void play(Mixer& mixer);
  // Paused, the device plays silence and the mixer's sounds stand where they are.
  void set_paused(bool paused);
  void close();

 private:
  static void callback(void* self, std::uint8_t* stream, int bytes);

  std::uint32_t id_ = 0;
  int rate_ = 0;
  Mixer* mixer_ = nullptr;
  bool paused_ = false;
};

}  // namespace br
