// The windowed frame loop (wall-clock time), its flags, the frame-time benchmark and the
// console's screenshot command.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <thread>

#include <sys/resource.h>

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

int run_window(Runtime& rt, const WindowOptions& options) {
  using Clock = std::chrono::steady_clock;
  GameWindow window(rt, options);
  std::string error;
  if (!window.open(error)) {
    std::cerr << "busroute: " << error << "\n";
    return 2;
  }
  const bool until_done = !options.screenshot.empty() || options.bench_frames > 0;
  bool shot_done = options.screenshot.empty();
  int exit_code = 0;
  std::vector<double> frame_ms;
  // The first frame compiles the software renderer's shaders; it is not timed.
  const int warm_up = 1;
  int frames = 0;

  // Process CPU time over the timed frames, renderer threads included: on a shared machine
  // it varies less than wall time.
  auto cpu_seconds = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  };
  double cpu_begin = 0, cpu_end = 0;

  auto last = Clock::now();
  while (!rt.world().quit_requested()) {
    const auto begin = Clock::now();
    if (!window.poll()) break;
    double dt = std::chrono::duration<double>(begin - last).count();
    last = begin;
    rt.frame(frames == 0 ? 1.0 / 60 : dt);
    if (!shot_done && rt.world().time().real_time >= options.screenshot_at) {
      shot_done = true;
      if (window.save_png(options.screenshot, error)) {
        std::cout << "screenshot: " << options.screenshot << " (" << window.width() << "x" << window.height() << ")\n";
      } else {
        std::cerr << "busroute: " << error << "\n";
        exit_code = 1;
      }
    }
    window.present();
    ++frames;
    const auto end = Clock::now();
    if (options.bench_frames > 0 && frames > warm_up && static_cast<int>(frame_ms.size()) < options.bench_frames) {
      frame_ms.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
      if (frame_ms.size() == 1) cpu_begin = cpu_seconds();
      if (static_cast<int>(frame_ms.size()) == options.bench_frames) cpu_end = cpu_seconds();
    }
    const bool bench_done = static_cast<int>(frame_ms.size()) >= options.bench_frames;
    if (until_done && shot_done && bench_done) break;
    if (int fps = Platform::target_frame_rate(); fps > 0 && options.bench_frames == 0)
      std::this_thread::sleep_until(begin + std::chrono::duration<double>(1.0 / fps));
  }
  if (options.bench_frames > 0) {
    FrameTimes t = frame_time_percentiles(frame_ms);
    std::cout << "bench: " << t.frames << " frames at " << window.width() << "x" << window.height() << " in scene "
              << rt.scenes().active_name() << ": median " << t.median << " ms, p90 " << t.p90 << " ms, p99 " << t.p99
              << " ms, max " << t.max << " ms; process CPU " << (cpu_end - cpu_begin) * 1000 / std::max<double>(1, t.frames - 1)
              << " ms a frame\n";
  }
  return exit_code;
}

void add_window_commands(Console& console, GameWindow& window) {
  console.add_command("screenshot", "screenshot FILE", [&window](const auto&, const std::string& rest) {
    const auto b = rest.find_first_not_of(" \t");
    if (b == std::string::npos) throw std::runtime_error("usage: screenshot FILE");
    const std::string file = rest.substr(b, rest.find_last_not_of(" \t\r\n") - b + 1);
    std::string error;
    if (!window.save_png(file, error)) throw std::runtime_error(error);
    return json{{"ok", true}, {"file", file}, {"width", window.width()}, {"height", window.height()}};
  });
}

}  // namespace br
