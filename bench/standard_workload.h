// The standard workload's shared description, for the engine's run (peer_workload) and the
// bare-Bullet floor (bullet_floor): the command line, the frame counts and the static world's
// boxes. Depends on nothing of ours, so the floor stays free of the engine.
#pragma once
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>

namespace bench::workload {

inline constexpr int kWarmup = 120;
inline constexpr int kMeasured = 3000;
inline constexpr double kFrame = 1.0 / 60;

struct Options {
  bool physics_only = false;
  unsigned seed = 1;
};

// [--physics-only] [--seed N]; nothing on a bad command line, after the usage line.
inline std::optional<Options> parse(int argc, char** argv, const char* program) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--physics-only") == 0) {
      o.physics_only = true;
    } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      o.seed = static_cast<unsigned>(std::stoul(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--physics-only] [--seed N]\n", program);
      return std::nullopt;
    }
  }
  return o;
}

// Calls add(x, y, z, width, height, depth, trigger) for every static box: the floor, 500
// boxes at seeded distances beside the road, 30 barriers and 50 trigger boxes across it.
template <class F>
void static_boxes(unsigned seed, F&& add) {
  add(0.0f, -1.0f, 0.0f, 4000.0f, 2.0f, 4000.0f, false);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> distance(15.0f, 60.0f);
  for (int i = 0; i < 500; ++i) {
    const float d = distance(rng);
    add(i % 2 == 0 ? d : -d, 6.0f, 8.0f * static_cast<float>(i), 8.0f, 12.0f, 8.0f, false);
  }
  for (int i = 0; i < 30; ++i) add(6.0f, 0.5f, 40.0f + 20.0f * static_cast<float>(i), 0.6f, 1.0f, 0.6f, false);
  for (int i = 0; i < 50; ++i) add(0.0f, 2.0f, 30.0f + 60.0f * static_cast<float>(i), 8.0f, 6.0f, 4.0f, true);
}

}  // namespace bench::workload
