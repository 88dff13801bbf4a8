// Matching voices to sources, and mixing with linear resampling.
#include "engine/audio/mixer.h"

#include <algorithm>

#include "engine/core/object.h"

namespace br {

// Keeps one voice per playing source and adds the voices into a stereo buffer. sync and mix share
// the voice list under the mutex: mix marks a voice done when its samples run out, and the next
// sync reports that to the source, drops the voice and matches the rest by source and play count.
void Mixer::sync(const World& world) {
  std::vector<AudioSource*> sources;
  world.for_each<AudioSource>([&](AudioSource& s) { sources.push_back(&s); });
  const float listener = std::clamp(AudioListener::volume_in(world), 0.0f, 1.0f);

  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) {
    AudioSource* s = v.source.get();
    // A source that played again since is not told that its old voice ran out.
    if (v.done && s && s->play_count() == v.plays) s->finished();
    if (!s || !s->is_playing()) v.done = true;
  }
  // Finished voices go before the matching below, so the search cannot pick one up.
  std::erase_if(voices_, [](const Voice& v) { return v.done; });

  for (AudioSource* s : sources) {
    if (!s->is_playing()) continue;
    auto v = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& x) { return x.source.get() == s; });
    const float gain = std::clamp(s->volume, 0.0f, 1.0f) * listener;
    // An equal play count means the same play goes on, so position is kept and only gain and loop
    // follow the source. A different count restarts the clip.
    if (v != voices_.end() && v->plays == s->play_count()) {
      v->gain = gain;
      v->loop = s->loop;
      continue;
    }
    auto clip = clips_.find(s->clip);
    if (!clip || clip->samples.empty()) {
      if (v != voices_.end()) voices_.erase(v);
      continue;
    }
    // The step is in clip samples per output frame: a 22050 Hz clip at 44100 Hz output advances by
    // 0.5.
    Voice fresh{s, s->play_count(), clip, 0, static_cast<double>(clip->rate) / rate_, s->loop, gain, false};
    if (v != voices_.end())
      *v = std::move(fresh);
    else
      voices_.push_back(std::move(fresh));
  }
}

void Mixer::mix(float* out, int frames) {
  std::fill(out, out + 2 * frames, 0.0f);
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) {
    if (v.done) continue;
    const auto& s = v.clip->samples;
    const double n = static_cast<double>(s.size());
    for (int i = 0; i < frames; ++i) {
      if (v.position >= n) {
        if (!v.loop) {
          v.done = true;
          break;
        }
        // Subtracting the length keeps the fraction: with 100 samples, 100.5 wraps to 0.5.
        v.position -= n;
      }
      auto k = static_cast<std::size_t>(v.position);
      float frac = static_cast<float>(v.position - static_cast<double>(k));
      // The last sample blends towards the first when looping, otherwise towards silence.
      float next = k + 1 < s.size() ? s[k + 1] : (v.loop ? s[0] : 0.0f);
      float value = (s[k] + (next - s[k]) * frac) * v.gain;
      out[2 * i] += value;
      out[2 * i + 1] += value;
      v.position += v.step;
    }
  }
  // Clamped after all voices are summed, since together they can pass full scale.
  for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

std::size_t Mixer::voice_count() {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

}  // namespace br
