// What the game asks of the device: open a link, quit, memory size, screen sleep, target
// frame rate. One per world (`Platform::of`). Headless, links are logged; in a window they
// go to the desktop's opener.
#pragma once
#include <string>

namespace br {

class World;

class Platform {
 public:
  static Platform& of(World& world);

  // http and https only; handed over as one argument, never through a shell.
  bool open_url(const std::string& url);
  void set_window_mode(bool has_window) { window_ = has_window; }
  static void quit(World& world);
  // The machine's memory in megabytes, or the value set by --device-ram.
  int device_memory_mb() const;
  void set_device_memory_mb(int mb) { device_ram_override_ = mb; }
  void set_screen_sleep(bool allowed) { screen_sleep_ = allowed; }
  bool screen_sleep() const { return screen_sleep_; }
  void set_target_frame_rate(int fps) { target_frame_rate_ = fps; }
  int target_frame_rate() const { return target_frame_rate_; }
  const std::string& last_opened_url() const { return last_url_; }

 private:
  bool window_ = false;
  int device_ram_override_ = -1;
  bool screen_sleep_ = true;
  int target_frame_rate_ = -1;
  std::string last_url_;
};

}  // namespace br
