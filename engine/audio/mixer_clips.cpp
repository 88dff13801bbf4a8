// WAV reading: the RIFF chunks "fmt " and "data"; other chunks are skipped.
#include "engine/audio/mixer_clips.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/core/log.h"

namespace br {
namespace {

// Decodes WAV files into mono float samples and serves them by name. read_wav loads the whole file
// and walks its chunks, noting the format and where the data lies; it converts only after the
// walk, so the two chunks may come in either order. ClipLibrary reads a folder's clips once, on
// construction, leaving out files that throw, and find then hands out shared pointers to them.
std::uint32_t u32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24); }
std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

SoundClip read_wav(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot be opened");
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto fail = [&](const std::string& what) { return std::runtime_error(file.string() + ": " + what); };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    throw fail("not a RIFF WAVE file");
  int channels = 0, bits = 0, rate = 0;
  const unsigned char* data = nullptr;
  std::size_t data_size = 0;
  for (std::size_t pos = 12; pos + 8 <= b.size();) {
    std::uint32_t size = u32(&b[pos + 4]);
    // The loop condition guarantees pos + 8 fits in the file, so this subtraction cannot wrap
    // below zero.
    if (size > b.size() - pos - 8) throw fail("chunk at byte " + std::to_string(pos) + " runs past the end of the file");
    const unsigned char* body = &b[pos + 8];
    if (std::memcmp(&b[pos], "fmt ", 4) == 0) {
      // The bit depth read below ends at byte 16 of the chunk.
      if (size < 16) throw fail("format chunk too short");
      if (u16(body) != 1) throw fail("only PCM samples are read (format " + std::to_string(u16(body)) + ")");
      channels = u16(body + 2);
      rate = static_cast<int>(u32(body + 4));
      bits = u16(body + 14);
    } else if (std::memcmp(&b[pos], "data", 4) == 0) {
      data = body;
      data_size = size;
    }
    // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
    pos += 8 + size + (size & 1);
  }
  if (!channels || !data) throw fail("no format or no data chunk");
  if (channels > 2 || (bits != 8 && bits != 16) || rate <= 0)
    throw fail("expected 8 or 16 bit mono or stereo, got " + std::to_string(bits) + " bit, " + std::to_string(channels) +
               " channels at " + std::to_string(rate) + " Hz");
  const std::size_t frame = static_cast<std::size_t>(channels * bits / 8);
  SoundClip clip;
  clip.rate = rate;
  // The division drops an incomplete last frame: 10 bytes of 16-bit stereo, at 4 bytes a frame,
  // give 2 samples.
  clip.samples.resize(data_size / frame);
  for (std::size_t i = 0; i < clip.samples.size(); ++i) {
    float sum = 0;
    for (int c = 0; c < channels; ++c) {
      const unsigned char* s = data + i * frame + static_cast<std::size_t>(c * bits / 8);
      // 16-bit samples are signed, so -32768 becomes -1; 8-bit ones are unsigned around 128, so
      // 128 becomes 0 and 0 becomes -1.
      sum += bits == 16 ? static_cast<float>(static_cast<std::int16_t>(u16(s))) / 32768.0f : (static_cast<float>(*s) - 128) / 128.0f;
    }
    // Stereo is averaged, not summed, which keeps the result within -1 to 1.
    clip.samples[i] = sum / static_cast<float>(channels);
  }
  return clip;
}

ClipLibrary::ClipLibrary(const std::filesystem::path& folder) : folder_(folder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() != ".wav") continue;
    try {
      // Keyed by the file name without its extension, so horn.wav is found as "horn".
      clips_[entry.path().stem().string()] = std::make_shared<const SoundClip>(read_wav(entry.path()));
    } catch (const std::exception& e) {
      Log::warning(std::string("sound clip left out: ") + e.what());
    }
  }
  // A folder that cannot be opened yields no entries, so the library is left empty and the program
  // goes on.
  if (ec) Log::warning("no sound clips: cannot read " + folder.string() + " (" + ec.message() + ")");
}

std::shared_ptr<const SoundClip> ClipLibrary::find(const std::string& name) {
  auto it = clips_.find(name);
  if (it != clips_.end()) return it->second;
  // Indexing adds a false entry for a new name, so the warning is logged once per name even if
  // find is called again and again.
  if (!missing_[name]) {
    missing_[name] = true;
    Log::warning("no sound clip '" + name + "' in " + folder_.string() + " (a source of it plays silent)");
  }
  return nullptr;
}

}  // namespace br
