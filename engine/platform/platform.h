// What the game asks of the device: open a link, quit, memory size, screen sleep, target
// frame rate. Headless, links are logged; in a window they go to the desktop's opener.
#pragma once
#include <string>

namespace br {

class World;

struct Platform {
  // http and https only; handed over as one argument, never through a shell.
  static bool open_url(const std::string& url);
  static void set_window_mode(bool has_window) { state().window = has_window; }
  static void quit(World& world);
  // The machine's memory in megabytes, or the value set by --device-ram.
  static int device_memory_mb();
  static void set_device_memory_mb(int mb) { state().device_ram_override = mb; }
  static void set_screen_sleep(bool allowed) { state().screen_sleep = allowed; }
  static bool screen_sleep() { return state().screen_sleep; }
  static void set_target_frame_rate(int fps) { state().target_frame_rate = fps; }
  static int target_frame_rate() { return state().target_frame_rate; }
  static const std::string& last_opened_url() { return state().last_url; }

 private:
  struct State {
    bool window = false;
    int device_ram_override = -1;
    bool screen_sleep = true;
    int target_frame_rate = -1;
    std::string last_url;
  };
  static State& state();
};

}  // namespace br
