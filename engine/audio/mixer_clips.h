// Sound clips: PCM WAV files (8 or 16 bit, mono or stereo, any rate) read into mono float
// samples, and the library of a folder's clips by name ("horn" is horn.wav). Depends on
// nothing of ours but the log.
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace br {

struct SoundClip {
  int rate = 0;
  std::vector<float> samples;  // mono, -1..1
  double seconds() const { return rate > 0 ? static_cast<double>(samples.size()) / rate : 0; }
};

// Throws std::runtime_error naming the file and what is wrong with it.
SoundClip read_wav(const std::filesystem::path& file);

class ClipLibrary {
 public:
  // Reads every .wav in `folder`; a file that does not read is logged and left out.
  explicit ClipLibrary(const std::filesystem::path& folder);
  // nullptr for a name with no clip; logged once per name.
  std::shared_ptr<const SoundClip> find(const std::string& name);
  std::size_t size() const { return clips_.size(); }

 private:
  std::filesystem::path folder_;
  std::map<std::string, std::shared_ptr<const SoundClip>> clips_;
  std::map<std::string, bool> missing_;
};

}  // namespace br
