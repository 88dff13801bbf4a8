// The game headless, measured: gameplay frame cost and simulated seconds per second while the
// autopilot plays one level of each mode, load time of each scene, boot to the first menu frame,
// peak resident memory, and the heap allocations of frames that start nothing new (steady
// frames; the goal is none). Exits 1 when a steady frame allocated, so it serves as a check.
// Depends on the runtime and the autopilot player (app/), and bench/counting_allocator.h.
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/autoplay.h"
#include "app/runtime.h"
#include "bench/counting_allocator.h"
#include "engine/core/log.h"
#include "game/state/selection.h"

using namespace br;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kMenuScene = "MainMenu";
constexpr int kLoadRepeats = 20;
constexpr int kBootRepeats = 10;
const std::string kFrameSymbol = "br::World::frame(";
constexpr int kStackShown = 14;  // frames of a call stack shown

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

struct Stats {
  double median = 0, p99 = 0, max = 0;
  std::size_t n = 0;
};

Stats stats(std::vector<double> v) {
  Stats s;
  s.n = v.size();
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  auto rank = [&](double q) { return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5))]; };
  s.median = rank(0.5);
  s.p99 = rank(0.99);
  s.max = v.back();
  return s;
}

long peak_rss_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// ---- every frame the autopilot player runs ------------------------------------------------
// The player calls Runtime::frame between its own checks (button searches, store reads). The
// bench links with --wrap for that one function, so what is timed and watched here is the
// frame itself and nothing the player does around it.

struct FrameRecord {
  double us;
  std::uint64_t allocations;
  bool steady;  // started no object, script, sequence, delayed call or scene
};

struct AllocatingFrame {
  std::uint64_t allocations;
  std::vector<bench::alloc::Site> sites;  // the first kSites of them
};

struct Recorder {
  bool on = false;
  bool keep_sites = false;
  std::vector<FrameRecord> frames;
  std::vector<AllocatingFrame> steady_allocating;
  double game_seconds = 0, wall_seconds = 0;
};
Recorder g_rec;

}  // namespace

extern "C" void __real__ZN2br7Runtime5frameEd(Runtime* rt, double seconds);

extern "C" void __wrap__ZN2br7Runtime5frameEd(Runtime* rt, double seconds) {
  const bool record = g_rec.on && rt->scenes().active_name() == kGameplayScene;
  if (!record) return __real__ZN2br7Runtime5frameEd(rt, seconds);
  World& w = rt->world();
  const std::uint64_t starts = w.start_count();
  const int scene = rt->scenes().active_index();
  const double game_before = w.time().time;
  bench::alloc::Watch watch(g_rec.keep_sites);
  const auto t0 = Clock::now();
  watch.begin();
  __real__ZN2br7Runtime5frameEd(rt, seconds);
  const std::uint64_t allocations = watch.end();
  const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
  const bool steady = w.start_count() == starts && rt->scenes().active_index() == scene;
  g_rec.frames.push_back({us, allocations, steady});
  g_rec.game_seconds += w.time().time - game_before;
  g_rec.wall_seconds += us / 1e6;
  if (steady && allocations) {
    AllocatingFrame& f = g_rec.steady_allocating.emplace_back();
    f.allocations = allocations;
    for (int i = 0; i < watch.site_count(); ++i) f.sites.push_back(watch.site(i));
  }
}

namespace {

std::filesystem::path fresh_dir(const std::string& what) {
  static int n = 0;
  auto dir = std::filesystem::temp_directory_path() / ("busroute-game-bench-" + std::to_string(::getpid()) + "-" + what + "-" + std::to_string(++n));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

RuntimeOptions options(const std::filesystem::path& dir) {
  RuntimeOptions o;
  o.data_dir = dir;
  return o;
}

bool boot(Runtime& rt) {
  std::string error;
  if (rt.boot(error)) return true;
  std::cerr << "game_bench: cannot boot: " << error << "\n";
  return false;
}

// The autopilot player prints every route event; the figures are what this program shows.
struct QuietCout {
  std::ostringstream sink;
  std::streambuf* saved = std::cout.rdbuf(sink.rdbuf());
  ~QuietCout() { std::cout.rdbuf(saved); }
};

struct LevelResult {
  int mode = 0, level = 0, exit = 0;
  // The timed run
  Stats frame_us;
  double sim_per_wall = 0, game_seconds = 0;
  long rss_kb = 0;
  std::string autoplay_tail;
  // The watched run
  std::size_t steady = 0, starting = 0;
  std::size_t steady_allocating = 0;  // frames in which the game (Bullet included) allocated
  std::uint64_t steady_allocations = 0, starting_allocations = 0;
  bench::alloc::SiteTally sites;
};

bool run_level(int mode, int level, int car, bool keep_sites, LevelResult& r) {
  const auto dir = fresh_dir("level");
  {
    Runtime rt(options(dir));
    if (!boot(rt)) {
      r.exit = 2;
      return false;
    }
    g_rec = Recorder{};
    g_rec.frames.reserve(60 * 600);
    g_rec.keep_sites = keep_sites;
    g_rec.on = true;
    {
      QuietCout quiet;
      r.exit = run_autoplay(rt, mode, level, car);
      r.autoplay_tail = quiet.sink.str();
    }
    g_rec.on = false;
  }
  std::filesystem::remove_all(dir);
  return true;
}

// Twice: timed with allocations only counted, then again keeping the call stack of every
// allocation (backtraces would slow the frames that allocate). Headless runs are
// deterministic, so both play the same frames.
LevelResult play(int mode, int level, int car, bench::alloc::Symbols& symbols) {
  LevelResult r;
  r.mode = mode;
  r.level = level;
  if (!run_level(mode, level, car, false, r)) return r;
  r.rss_kb = peak_rss_kb();
  std::vector<double> us;
  for (const FrameRecord& f : g_rec.frames) us.push_back(f.us);
  r.frame_us = stats(us);
  r.game_seconds = g_rec.game_seconds;
  r.sim_per_wall = g_rec.wall_seconds > 0 ? g_rec.game_seconds / g_rec.wall_seconds : 0;

  if (!run_level(mode, level, car, true, r)) return r;
  for (const FrameRecord& f : g_rec.frames) {
    if (f.steady) {
      ++r.steady;
    } else {
      ++r.starting;
      r.starting_allocations += f.allocations;
    }
  }
  for (const AllocatingFrame& f : g_rec.steady_allocating) {
    for (const auto& site : f.sites) r.sites.add(symbols.stack(site, kFrameSymbol, kStackShown), site.size);
    r.steady_allocations += f.allocations;
    if (f.allocations) ++r.steady_allocating;
  }
  return r;
}

// ---- loads and boot ----------------------------------------------------------------------

struct LoadResult {
  std::string what;
  Stats ms, first_frame_ms;
};

// Each scene of the build list loaded again and again into a booted game; the gameplay scene
// once per mode, since its first frame sets up the selected mode's level.
std::vector<LoadResult> scene_loads() {
  std::vector<LoadResult> out;
  const auto dir = fresh_dir("loads");
  {
    Runtime rt(options(dir));
    if (!boot(rt)) return out;
    const auto& list = rt.scenes().build_list();
    auto measure = [&](const std::string& what, int index) {
      std::vector<double> load, first;
      for (int i = 0; i < kLoadRepeats; ++i) {
        auto t0 = Clock::now();
        rt.scenes().load_now(index);
        load.push_back(ms_since(t0));
        t0 = Clock::now();
        rt.frame();
        first.push_back(ms_since(t0));
      }
      out.push_back({what, stats(load), stats(first)});
    };
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i].name == kGameplayScene) {
        for (int mode = 1; mode <= 3; ++mode) {
          selection(rt.world()).mode = mode;
          selection(rt.world()).level_no = 1;
          selection(rt.world()).car_number = 1;
          measure(list[i].name + " (mode " + std::to_string(mode) + " level 1)", static_cast<int>(i));
        }
      } else {
        measure(list[i].name, static_cast<int>(i));
      }
    }
  }
  std::filesystem::remove_all(dir);
  return out;
}

// Runtime construction to the end of the first frame in which the menu is the active scene,
// each time with a fresh data folder (a first start).
Stats boot_to_menu(int& frames) {
  std::vector<double> ms;
  for (int i = 0; i < kBootRepeats; ++i) {
    const auto dir = fresh_dir("boot");
    {
      const auto t0 = Clock::now();
      Runtime rt(options(dir));
      if (!boot(rt)) return {};
      frames = 0;
      while (rt.scenes().active_name() != kMenuScene && frames < 60 * 60) {
        rt.frame();
        ++frames;
      }
      rt.frame();  // the menu's first frame
      ++frames;
      ms.push_back(ms_since(t0));
    }
    std::filesystem::remove_all(dir);
  }
  return stats(ms);
}

}  // namespace

int main(int argc, char** argv) {
  // Usage: game_bench [LEVEL]   (level 1 of each mode by default)
  const int level = argc > 1 ? std::atoi(argv[1]) : 1;
  if (level < 1 || level > 15) {
    std::cerr << "usage: game_bench [LEVEL 1-15]\n";
    return 2;
  }
  constexpr int car = 1;
  Log::set_echo(false);
  bench::alloc::prime();

  bench::alloc::Symbols symbols;
  std::vector<LevelResult> levels;
  for (int mode = 1; mode <= 3; ++mode) levels.push_back(play(mode, level, car, symbols));
  const auto loads = scene_loads();
  int boot_frames = 0;
  const Stats boot = boot_to_menu(boot_frames);

  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  cpu_set_t cpus;
  const int usable = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 0;  // as nproc counts
  std::printf("busroute game_bench: %d usable cores, load average %.2f %.2f %.2f, frame time 1/60 s, vehicle %d\n",
              usable, load[0], load[1], load[2], car);

  std::printf("\nGameplay, autopilot playing level %d (frames while the gameplay scene is active)\n", level);
  std::printf("%-6s %-9s %7s %10s %10s %10s %9s %9s %11s %9s %9s\n", "mode", "result", "frames", "median_us", "p99_us",
              "max_us", "sim_x", "game_s", "peak_rss_MB", "steady", "alloc'd");
  bool steady_allocated = false;
  for (const auto& r : levels) {
    std::printf("%-6d %-9s %7zu %10.1f %10.1f %10.1f %9.1f %9.1f %11.1f %9zu %9zu\n", r.mode,
                r.exit == 0 ? "completed" : r.exit == 1 ? "failed" : "no level", r.frame_us.n, r.frame_us.median,
                r.frame_us.p99, r.frame_us.max, r.sim_per_wall, r.game_seconds, static_cast<double>(r.rss_kb) / 1024.0,
                r.steady, r.steady_allocating);
    steady_allocated = steady_allocated || r.steady_allocating > 0;
  }
  std::printf("sim_x: simulated seconds per wall-clock second of the frames; peak_rss: ru_maxrss after the level\n");
  std::printf("steady: frames that started nothing new; alloc'd: how many of those the game allocated in (goal 0)\n");
  for (const auto& r : levels)
    std::printf("mode %d: %llu allocations (Bullet's included) in %zu steady frames; "
                "%llu allocations in %zu frames that started something\n",
                r.mode, static_cast<unsigned long long>(r.steady_allocations), r.steady,
                static_cast<unsigned long long>(r.starting_allocations), r.starting);

  std::printf("\nScene loads, %d times each into a booted game (load_now: file, build, wake; then the first frame)\n", kLoadRepeats);
  std::printf("%-40s %12s %12s %14s %14s\n", "scene", "median_ms", "p99_ms", "frame1_med_ms", "frame1_p99_ms");
  for (const auto& l : loads)
    std::printf("%-40s %12.2f %12.2f %14.2f %14.2f\n", l.what.c_str(), l.ms.median, l.ms.p99, l.first_frame_ms.median,
                l.first_frame_ms.p99);

  std::printf("\nBoot to the first menu frame (Runtime construction to the end of that frame, %d frames, fresh data folder), %d runs\n",
              boot_frames, kBootRepeats);
  std::printf("median %.2f ms, p99 %.2f ms\n", boot.median, boot.p99);

  for (const auto& r : levels)
    if (r.exit != 0) std::printf("\nmode %d: the autopilot player ended with %d; its last lines:\n%s", r.mode, r.exit,
                                 r.autoplay_tail.substr(r.autoplay_tail.size() > 2000 ? r.autoplay_tail.size() - 2000 : 0).c_str());

  for (const auto& r : levels) {
    if (!r.sites.empty()) {
      std::printf("\nWhere the game allocated in steady frames, mode %d level %d (merged by call stack):\n", r.mode, r.level);
      std::cout.flush();
      r.sites.print(std::cout);
    }
  }
  if (steady_allocated) return 1;
  std::printf("\nno steady frame allocated\n");
  return 0;
}
