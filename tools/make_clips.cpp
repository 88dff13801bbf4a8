// Writes the game's sound clips into a folder as 22.05 kHz mono 16-bit WAV files, all
// synthesised here (deterministic: the same bytes every run). Standalone, no libraries:
//   c++ -std=c++20 -O2 tools/make_clips.cpp -o /tmp/make_clips && /tmp/make_clips assets/audio
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Each clip function starts from a silent buffer of fixed length, fills it with noise, tones or
// both, and scales it to that clip's own peak. Samples are doubles that may run past 1 while
// layers are summed, so normalise comes last, after filtering and looping have changed the level.
// main takes the clips one by one from a table and hands each buffer to write_wav, where samples
// become 16-bit integers. The clips share no mutable state, so their order in the table does not
// affect their sound.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979;

using Samples = std::vector<double>;

// One seeded generator per clip keeps each clip the same when another changes.
struct Noise {
  std::uint32_t state;
  explicit Noise(std::uint32_t seed) : state(seed) {}
  double operator()() {
    state = state * 1664525u + 1013904223u;
    // The top 24 bits of the state give values from -1 up to but not including 1; the low bits of
    // such a generator repeat quickly, so they are dropped.
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
  }
};

Samples silence(double seconds) { return Samples(static_cast<std::size_t>(seconds * kRate), 0.0); }
double t_of(std::size_t i) { return static_cast<double>(i) / kRate; }
// The decay already runs during the attack, so the peak stays below 1: with attack 0.15 and decay
// 0.9, the value at 0.15 s is about 0.85.
double envelope(double t, double attack, double decay) { return std::min(1.0, t / attack) * std::exp(-t / decay); }

// One-pole low-pass over a whole buffer.
void low_pass(Samples& s, double cutoff_hz) {
  // The share of the gap to the input closed at each sample: about 0.63 for a 3500 Hz cutoff, 0.08
  // for 300 Hz.
  const double a = 1 - std::exp(-2 * kPi * cutoff_hz / kRate);
  double y = 0;
  for (double& x : s) x = y += a * (x - y);
}

void normalise(Samples& s, double peak) {
  double m = 0;
  for (double x : s) m = std::max(m, std::fabs(x));
  if (m > 0)
    for (double& x : s) x *= peak / m;
}

// Blends the tail into the head so a looped clip has no click at the seam.
void make_loop(Samples& s, double fade_seconds) {
  const auto n = static_cast<std::size_t>(fade_seconds * kRate);
  if (n * 2 >= s.size()) return;
  for (std::size_t i = 0; i < n; ++i) {
    double w = static_cast<double>(i) / static_cast<double>(n);
    // At i = 0 all the weight is on the tail, so the first sample is the one that used to follow
    // the new last sample.
    s[i] = s[i] * w + s[s.size() - n + i] * (1 - w);
  }
  // The tail now lives in the head and would be heard twice if kept; rain's 4.5 s buffer becomes
  // 4.0 s here.
  s.resize(s.size() - n);
}

void add_tone(Samples& s, double start, double seconds, double hz, double gain, double attack, double decay,
              const std::function<double(double)>& wave) {
  auto b = static_cast<std::size_t>(start * kRate), n = static_cast<std::size_t>(seconds * kRate);
  // A note that overruns the buffer is cut without its release, so callers keep start + seconds
  // within the clip's length.
  for (std::size_t i = 0; i < n && b + i < s.size(); ++i) {
    double t = t_of(i);
    // A short release at the note's end so notes never click.
    double release = std::min(1.0, (seconds - t) / 0.02);
    s[b + i] += gain * envelope(t, attack, decay) * release * wave(2 * kPi * hz * t);
  }
}

double sine(double p) { return std::sin(p); }
double soft_square(double p) { return std::tanh(3 * std::sin(p)); }
double bell(double p) { return std::sin(p) + 0.4 * std::sin(2.76 * p) + 0.2 * std::sin(5.4 * p); }
double note(int semitones_from_a4) { return 440.0 * std::pow(2.0, semitones_from_a4 / 12.0); }

Samples tap() {
  Samples s = silence(0.08);
  add_tone(s, 0, 0.08, 1300, 1.0, 0.001, 0.018, sine);
  add_tone(s, 0, 0.08, 2600, 0.3, 0.001, 0.008, sine);
  normalise(s, 0.7);
  return s;
}

Samples door() {
  Noise rnd(7);
  Samples s = silence(1.0);
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = t_of(i);
    s[i] = rnd() * envelope(t, 0.04, 0.25) * (t < 0.6 ? 1.0 : 0.0);
  }
  // Filtered before the thud is added, so only the hiss is dulled.
  low_pass(s, 3500);
  add_tone(s, 0.6, 0.4, 85, 1.2, 0.002, 0.07, sine);
  add_tone(s, 0.6, 0.4, 170, 0.4, 0.002, 0.04, sine);
  normalise(s, 0.8);
  return s;
}

Samples horn() {
  Samples s = silence(0.75);
  for (double hz : {370.0, 466.0}) add_tone(s, 0, 0.75, hz, 0.5, 0.02, 10, soft_square);
  low_pass(s, 2500);
  normalise(s, 0.8);
  return s;
}

Samples engine_start() {
  Noise rnd(11);
  Samples s = silence(1.8);
  double phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = t_of(i);
    if (t < 0.8) {
      // The starter motor: a buzz pulsing at the cranking rate.
      double crank = 0.5 + 0.5 * std::sin(2 * kPi * 11 * t);
      s[i] = (0.6 * std::sin(2 * kPi * 95 * t) + 0.4 * rnd()) * crank * 0.5;
    } else {
      // The engine catches and settles into its idle.
      double u = t - 0.8;
      double hz = 38 + 40 * std::exp(-u / 0.25);
      // The pitch falls from 78 Hz towards 38 Hz, so the phase is summed sample by sample; sin(2 *
      // kPi * hz * t) would distort the glide while hz changes.
      phase += 2 * kPi * hz / kRate;
      double rumble = std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.3 * std::sin(3 * phase) + 0.2 * rnd();
      s[i] = rumble * std::min(1.0, u / 0.05) * (t > 1.6 ? (1.8 - t) / 0.2 : 1.0);
    }
  }
  low_pass(s, 1800);
  normalise(s, 0.8);
  return s;
}

Samples announcement() {
  Samples s = silence(1.6);
  add_tone(s, 0.0, 1.0, note(7), 0.6, 0.003, 0.35, bell);   // E5
  add_tone(s, 0.45, 1.15, note(3), 0.6, 0.003, 0.45, bell);  // C5
  normalise(s, 0.7);
  return s;
}

Samples rain() {
  Noise rnd(23);
  Samples s = silence(4.5);
  for (double& x : s) x = rnd();
  low_pass(s, 2200);
  // Drops: short bright ticks at random places.
  for (int d = 0; d < 90; ++d) {
    double at = (rnd() * 0.5 + 0.5) * 4.3;
    // Added after the low-pass, which would dull these 2500 to 4000 Hz ticks. Starts stay below
    // 4.3 s, so each tick fits in the buffer.
    add_tone(s, at, 0.03, 2500 + 1500 * (rnd() * 0.5 + 0.5), 0.25, 0.001, 0.006, sine);
  }
  make_loop(s, 0.5);
  normalise(s, 0.5);
  return s;
}

Samples thunder() {
  Noise rnd(31);
  Samples s = silence(3.5);
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = t_of(i);
    double crack = t < 0.25 ? envelope(t, 0.005, 0.08) : 0;
    double rumble = envelope(t, 0.15, 0.9) * (0.7 + 0.3 * std::sin(2 * kPi * 1.7 * t));
    s[i] = rnd() * (crack + rumble);
  }
  low_pass(s, 300);
  low_pass(s, 500);
  normalise(s, 0.9);
  return s;
}

// Four bars at 120 beats a minute, C - Am - F - G: a bass, a soft pad and an arpeggio.
Samples music() {
  Samples s = silence(8.0);
  const int chords[4][3] = {{-9, -5, -2}, {-12, -9, -5}, {-16, -12, -9}, {-14, -10, -7}};  // C4 E4 G4 etc.
  for (int bar = 0; bar < 4; ++bar) {
    const double t0 = bar * 2.0;
    const auto& c = chords[bar];
    for (int beat = 0; beat < 4; ++beat)
      add_tone(s, t0 + beat * 0.5, 0.45, note(c[0] - 24), 0.45, 0.005, 0.3, soft_square);
    for (int k : c) add_tone(s, t0, 1.95, note(k), 0.12, 0.15, 3, sine);
    for (int step = 0; step < 8; ++step) {
      // Steps 0 to 3 play chord tones 0, 1, 2, 0; steps 4 to 7 play 1, 2, 0, 1 an octave higher.
      int k = c[step % 3] + (step >= 4 ? 12 : 0);
      add_tone(s, t0 + step * 0.25, 0.24, note(k), 0.18, 0.003, 0.12, bell);
    }
  }
  low_pass(s, 5000);
  normalise(s, 0.6);
  return s;
}

void write_wav(const std::string& file, const Samples& s) {
  std::ofstream out(file, std::ios::binary);
  // Writing the low byte first gives the little-endian order WAV needs, whatever the host's own
  // order.
  auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff)); };
  auto u16 = [&](std::uint16_t v) { for (int i = 0; i < 2; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff)); };
  const auto bytes = static_cast<std::uint32_t>(s.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes, so 36 of the 44 header bytes count.
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  // Clamped before scaling, since a value beyond 1 would wrap to the opposite sign in 16 bits.
  for (double x : s) u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(x, -1.0, 1.0) * 32767))));
  if (!out) throw std::runtime_error("cannot write " + file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_clips FOLDER\n";
    return 2;
  }
  const std::string folder = argv[1];
  const std::pair<const char*, Samples (*)()> clips[] = {
      {"tap", tap},       {"door", door}, {"horn", horn},       {"engine_start", engine_start}, {"announcement", announcement},
      {"rain", rain},     {"thunder", thunder}, {"music", music},
  };
  try {
    // The first failure ends the run with status 1; clips written before it stay in the folder.
    for (const auto& [name, make] : clips) {
      Samples s = make();
      write_wav(folder + "/" + name + ".wav", s);
      std::cout << name << ".wav " << static_cast<double>(s.size()) / kRate << " s\n";
    }
  } catch (const std::exception& e) {
    std::cerr << "make_clips: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
