// Frame cost of the engine core and scene-file load time.
//  - a frame with 10,000 objects, 2,000 of them carrying a per-frame script, and 1,000
//    timed sequences waiting;
//  - building a 5,000-object scene file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/scene_file.h"
#include "bench/workload_scripts.h"

using namespace br;

namespace {

using bench::FrameCounter;
using bench::Sleeper;

// Constructed before main, so the "BenchTicker" entries in the scene JSON below can name this
// type; BM_Frame adds it by C++ type instead.
const Registration<FrameCounter> ticker_reg("BenchTicker", [](TypeBuilder<FrameCounter>&) {});

void BM_Frame(benchmark::State& state) {
  Log::set_echo(false);
  World world;
  for (int i = 0; i < 10000; ++i) {
    Object& o = world.create("o" + std::to_string(i));
    if (i < 2000) o.add_component<FrameCounter>();
    // Indices 2000 to 2999 only, so no object has both components and the last 7,000 have neither.
    if (i >= 2000 && i < 3000) o.add_component<Sleeper>().start_sleeping();
  }
  // Two simulated seconds (120 / 60) run untimed, keeping first-frame work out of the measurement.
  for (int i = 0; i < 120; ++i) world.frame(1.0 / 60);
  for (auto _ : state) world.frame(1.0 / 60);
  state.counters["objects"] = static_cast<double>(world.object_count());
  state.counters["sequences"] = static_cast<double>(world.sequence_count());
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

void BM_SceneLoad5000(benchmark::State& state) {
  Log::set_echo(false);
  json objects = json::array();
  // 50 groups of one parent and 99 children: 50 * (1 + 99) = 5,000 objects, nested two levels
  // deep.
  for (int i = 0; i < 50; ++i) {
    json kids = json::array();
    for (int k = 0; k < 99; ++k)
      kids.push_back({{"id", "o" + std::to_string(i) + "_" + std::to_string(k)},
                      {"position", {k, 0, i}},
                      {"components", json::array({{{"type", "BenchTicker"}}})}});
    objects.push_back({{"id", "g" + std::to_string(i)}, {"children", kids}});
  }
  json doc = {{"name", "Big"}, {"objects", objects}};
  // The process id keeps simultaneous runs from sharing a file.
  auto file = std::filesystem::temp_directory_path() / ("busroute-bench-scene-" + std::to_string(::getpid()) + ".json");
  // The temporary stream closes at the end of this statement, so the text is flushed before the
  // first load.
  std::ofstream(file) << doc.dump();
  // Destroying the loaded content at the end of each pass is timed too.
  for (auto _ : state) {
    SceneContent s = load_scene_file(file);
    benchmark::DoNotOptimize(s.roots.size());
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_SceneLoad5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
