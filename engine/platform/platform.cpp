// Device services. open_url spawns xdg-open with the address as its only argument.
// Depends on the world, which holds each run's platform state.
#include "engine/platform/platform.h"

#include <spawn.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/core/world.h"

// Opens links, requests quitting and reports memory, with the state kept per world. A link is
// checked, then recorded and logged, and only in window mode passed to a new process. This
// declaration stays outside the namespace because it names the C library's own environment
// variable list.
extern char** environ;

namespace br {

Platform& Platform::of(World& world) { return world.state<Platform>(); }

bool Platform::open_url(const std::string& url) {
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
    Log::warning("open URL refused (only http and https links open): " + url);
    return false;
  }
  last_url_ = url;
  Log::info("open URL: " + url);
  // Headless counts as success, with the address already recorded for last_opened_url().
  if (!window_) return true;
  pid_t pid = 0;
  char prog[] = "xdg-open";
  std::string arg = url;
  char* argv[] = {prog, arg.data(), nullptr};
  // Success means the opener was started, not that the page opened; its exit is not awaited.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    Log::warning("open URL: no desktop opener (xdg-open) found");
    return false;
  }
  return true;
}

void Platform::quit(World& world) {
  Log::info("quit requested");
  world.request_quit();
}

int Platform::device_memory_mb() const {
  // Zero is a valid override; only a negative value, the default, asks the system.
  if (device_ram_override_ >= 0) return device_ram_override_;
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return 0;
  // totalram counts blocks of mem_unit bytes, so 2097152 blocks of 4096 bytes give 8192 MB.
  // Widening first keeps the product from overflowing 32 bits.
  return static_cast<int>(static_cast<unsigned long long>(info.totalram) * info.mem_unit / (1024 * 1024));
}

}  // namespace br
