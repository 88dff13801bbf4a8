// The windowed frame loop (wall-clock time), its flags, the frame-time benchmark and the
// console's screenshot command.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

#include "app/autoplay.h"
#include "app/new_file.h"
#include "app/window.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace br {

void add_window_flags(CLI::App& app, WindowOptions& o) {
  app.add_option("--width", o.width, "Window width in pixels")->check(CLI::Range(160, 7680));
  app.add_option("--height", o.height, "Window height in pixels")->check(CLI::Range(120, 4320));
  app.add_flag("--fullscreen", o.fullscreen, "Full screen at the desktop's resolution");
  app.add_option("--screenshot", o.screenshot, "Write the frame as a PNG to FILE, then close the window");
  app.add_option("--screenshot-at", o.screenshot_at, "When to take --screenshot, in seconds of real time")
      ->check(CLI::Range(0.0, 86400.0));
  app.add_option("--bench-frames", o.bench_frames, "Run N frames, print frame-time percentiles, then close the window")
      ->check(CLI::Range(0, 1000000));
}

bool window_available() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* current = SDL_GetCurrentVideoDriver();
  const std::string driver = current ? current : "";
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // Without a display SDL falls back to drawing nowhere; that is no window, unless asked
  // for by name (SDL_VIDEODRIVER=offscreen takes screenshots without an X server).
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) return false;
  return true;
}

FrameTimes frame_time_percentiles(std::vector<double> ms) {
  FrameTimes t;
  t.frames = ms.size();
  if (ms.empty()) return t;
  std::sort(ms.begin(), ms.end());
  auto rank = [&](double p) {
    auto i = static_cast<std::size_t>(std::ceil(p * static_cast<double>(ms.size())));
    return ms[std::clamp<std::size_t>(i, 1, ms.size()) - 1];
  };
  t.median = rank(0.5);
  t.p90 = rank(0.9);
  t.p99 = rank(0.99);
  t.max = ms.back();
  return t;
}

namespace {

using Clock = std::chrono::steady_clock;

// Process CPU time, renderer threads included: on a shared machine it varies less than
// wall time.
double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// What every window frame does once the game's frame ran: the screenshot when it is due,
// drawing, the benchmark's timing and keeping to the frame rate.
class FrameCycle {
 public:
  FrameCycle(Runtime& rt, GameWindow& window, const WindowOptions& options)
      : rt_(rt), window_(window), options_(options), shot_done_(options.screenshot.empty()) {}

  // `timed`: the frame counts for the benchmark.
  void after_frame(bool timed) {
    if (!shot_done_ && rt_.world().time().real_time >= options_.screenshot_at) {
      shot_done_ = true;
      std::string error;
      if (window_.save_png(options_.screenshot, error)) {
        std::cout << "screenshot: " << options_.screenshot << " (" << window_.width() << "x" << window_.height() << ")\n";
      } else {
        std::cerr << "busroute: " << error << "\n";
        exit_code_ = 1;
      }
    }
    window_.present();
    const auto end = Clock::now();
    // The first timed frame only opens the measurement: it compiled the software renderer's
    // shaders for what it drew.
    if (timed && !bench_done()) {
      if (timing_) {
        frame_ms_.push_back(std::chrono::duration<double, std::milli>(end - last_end_).count());
        if (bench_done()) cpu_end_ = cpu_seconds();
      } else {
        timing_ = true;
        cpu_begin_ = cpu_seconds();
      }
    }
    if (int fps = Platform::of(rt_.world()).target_frame_rate(); fps > 0 && !until_done())
      std::this_thread::sleep_until(last_end_ + std::chrono::duration<double>(1.0 / fps));
    last_end_ = Clock::now();
  }

  // Asked for a screenshot or a benchmark, and both are done.
  bool done() const { return until_done() && shot_done_ && bench_done(); }

  int finish() const {
    if (options_.bench_frames > 0) {
      FrameTimes t = frame_time_percentiles(frame_ms_);
      std::cout << "bench: " << t.frames << " frames at " << window_.width() << "x" << window_.height() << " in scene "
                << rt_.scenes().active_name() << ": median " << t.median << " ms, p90 " << t.p90 << " ms, p99 " << t.p99
                << " ms, max " << t.max << " ms; process CPU "
                << (cpu_end_ - cpu_begin_) * 1000 / std::max<double>(1, static_cast<double>(t.frames)) << " ms a frame\n";
    }
    return exit_code_;
  }

 private:
  bool until_done() const { return !options_.screenshot.empty() || options_.bench_frames > 0; }
  bool bench_done() const { return static_cast<int>(frame_ms_.size()) >= options_.bench_frames; }

  Runtime& rt_;
  GameWindow& window_;
  const WindowOptions& options_;
  bool shot_done_;
  int exit_code_ = 0;
  std::vector<double> frame_ms_;
  bool timing_ = false;
  double cpu_begin_ = 0, cpu_end_ = 0;
  Clock::time_point last_end_ = Clock::now();
};

// Opens the window and runs `body` with it and its frame cycle; 2 when it does not open.
template <typename Body>
int in_window(Runtime& rt, const WindowOptions& options, Body body) {
  GameWindow window(rt, options);
  std::string error;
  if (!window.open(error)) {
    std::cerr << "busroute: " << error << "\n";
    return 2;
  }
  FrameCycle cycle(rt, window, options);
  return body(window, cycle);
}

}  // namespace

int run_window(Runtime& rt, const WindowOptions& options) {
  return in_window(rt, options, [&](GameWindow& window, FrameCycle& cycle) {
    auto last = Clock::now();
    for (bool first = true; !rt.world().quit_requested(); first = false) {
      const auto begin = Clock::now();
      if (!window.poll()) break;
      rt.frame(first ? 1.0 / 60 : std::chrono::duration<double>(begin - last).count());
      last = begin;
      cycle.after_frame(true);
      if (cycle.done()) break;
    }
    return cycle.finish();
  });
}

int run_autoplay_in_window(Runtime& rt, const WindowOptions& options, int mode, int level, int car) {
  return in_window(rt, options, [&](GameWindow& window, FrameCycle& cycle) {
    // The autopilot runs the frames at its fixed frame time; the window shows each one and
    // times those of the level.
    const int played = run_autoplay(rt, mode, level, car, [&] {
      if (!window.poll()) rt.world().request_quit();
      cycle.after_frame(rt.scenes().active_name() == kGameplayScene);
      if (cycle.done()) rt.world().request_quit();
    });
    const int shown = cycle.finish();
    // Stopped for a finished screenshot or benchmark: the level's result does not count.
    return cycle.done() || shown != 0 ? shown : played;
  });
}

void add_window_commands(Console& console, GameWindow& window) {
  console.add_command("screenshot FILE", {1, Console::kAnyWords}, [&window](const Console::Args& a) {
    const std::string& file = a.rest;
    std::string error;
    const int fd = create_new_file(file, error);
    if (fd < 0) throw std::runtime_error("screenshot: " + error);
    const bool written = window.write_png(fd, file, error);
    ::close(fd);
    if (!written) {
      std::filesystem::remove(file);  // ours: created above; a half-written PNG helps nobody
      throw std::runtime_error(error);
    }
    return json{{"ok", true}, {"file", file}, {"width", window.width()}, {"height", window.height()}};
  });
}

}  // namespace br
