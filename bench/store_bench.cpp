// Speed of br::Store: a frame's writes committed durably, cached reads, and opening a store.
// Depends on Google Benchmark; files go under $STORE_BENCH_DIR if set, else the system temp directory.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/store.h"

namespace {
namespace fs = std::filesystem;

// The directory decides what an fsync costs, so it can be pointed at the disk that matters.
struct BenchDir {
  fs::path path;
  BenchDir() {
    const char* base = std::getenv("STORE_BENCH_DIR");
    std::string name = ((base ? fs::path(base) : fs::temp_directory_path()) / "store_bench-XXXXXX").string();
    if (!::mkdtemp(name.data())) std::abort();
    path = name;
  }
  ~BenchDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

std::vector<std::string> keys(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back("settings/group" + std::to_string(i % 7) + "/key" + std::to_string(i));
  return out;
}

void BM_FrameOfTenWrites(benchmark::State& state) {
  br::Log::set_echo(false);
  BenchDir dir;
  auto store = br::Store::open(dir.path);
  const auto names = keys(10);
  int value = 0;
  for (auto _ : state) {
    for (const auto& k : names) store->set_int(k, ++value);
    store->end_frame();
  }
  state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_FrameOfTenWrites)->Unit(benchmark::kMicrosecond);

void BM_GetInt(benchmark::State& state) {
  br::Log::set_echo(false);
  BenchDir dir;
  auto store = br::Store::open(dir.path);
  const auto names = keys(static_cast<int>(state.range(0)));
  for (std::size_t i = 0; i < names.size(); ++i) store->set_int(names[i], static_cast<int>(i));
  store->save();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store->get_int(names[i]));
    if (++i == names.size()) i = 0;
  }
}
BENCHMARK(BM_GetInt)->Arg(10)->Arg(1000);

// Open runs the integrity check and refreshes the last-good copy, so it is paid once per start.
void BM_Open(benchmark::State& state) {
  br::Log::set_echo(false);
  BenchDir dir;
  {
    auto store = br::Store::open(dir.path);
    for (const auto& k : keys(static_cast<int>(state.range(0)))) store->set_int(k, 1);
  }
  for (auto _ : state) benchmark::DoNotOptimize(br::Store::open(dir.path));
}
BENCHMARK(BM_Open)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
