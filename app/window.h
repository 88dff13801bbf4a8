// The game window: SDL2 window and input, an OpenGL 3.3 context, the scene renderer, the
// authored UI with its overlays, and sound. run_window() is the windowed frame loop with
// wall-clock time; the console's `screenshot FILE` comes from add_window_commands().
// Depends on app/runtime.h, app/console.h, engine/render, engine/ui, engine/audio, SDL2.
#pragma once
#include <CLI/CLI.hpp>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/console.h"
#include "app/runtime.h"
#include "engine/render/renderer_scene.h"
#include "engine/ui/ui_draw_overlay.h"

union SDL_Event;

namespace br {

struct WindowOptions {
  int width = 1280, height = 720;
  bool fullscreen = false;
  std::string screenshot;    // empty: none
  double screenshot_at = 0;  // seconds of the game's real time
  int bench_frames = 0;      // 0: no benchmark
};

void add_window_flags(CLI::App& app, WindowOptions& options);
// Whether a window can open here (a display is reachable).
bool window_available();
// Opens the window and runs the game until it closes or the game quits; with --screenshot
// or --bench-frames, until those are done. Returns the process's exit code.
int run_window(Runtime& runtime, const WindowOptions& options);
// The autopilot's run (see autoplay.h) shown in the window; with --bench-frames it times
// the level's frames.
int run_autoplay_in_window(Runtime& runtime, const WindowOptions& options, int mode, int level, int car);

// Frame-time percentiles in milliseconds (nearest rank).
struct FrameTimes {
  std::size_t frames = 0;
  double median = 0, p90 = 0, p99 = 0, max = 0;
};
FrameTimes frame_time_percentiles(std::vector<double> milliseconds);

struct Pixels {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // top row first
  // {r, g, b} of a pixel; black outside the image.
  std::array<int, 3> at(int x, int y) const;
};

class GameWindow {
 public:
  GameWindow(Runtime& runtime, WindowOptions options);
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // Opens the window, its GL context, renderer, UI and sound (silent without a device).
  bool open(std::string& error);
  // Takes pending events into the world's input and the UI; false once the window closed.
  bool poll();
  // Sound follows the sources, then the frame is drawn and shown.
  void present();
  // The current frame drawn offscreen (0: at the window's size).
  Pixels capture(int width = 0, int height = 0);
  // Writes capture() as a PNG to `file`, replacing it, or to `out`, a descriptor open for
  // writing that `name` names in errors; false with `error` set when it cannot.
  bool save_png(const std::filesystem::path& file, std::string& error);
  bool write_png(int out, const std::string& name, std::string& error);

  int width() const;
  int height() const;
  UiOverlays& overlays() { return overlays_; }
  // The camera view of the last frame drawn (tests project known points through it).
  const SceneView& last_view() const;

 private:
  struct Parts;
  void draw(int width, int height);
  void pointer_event(const SDL_Event& e);
  float pointer_scale() const;

  Runtime& rt_;
  WindowOptions options_;
  UiOverlays overlays_;
  std::unique_ptr<Parts> parts_;
};

// Registers `screenshot FILE` on `console`: writes the window's current frame as a PNG to a
// new file (never over an existing one, never through a link).
void add_window_commands(Console& console, GameWindow& window);

}  // namespace br
