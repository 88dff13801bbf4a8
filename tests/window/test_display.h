// A display for the window tests: a private Xvfb per test process (it picks a free display
// number itself, so parallel tests never share one), or the session's DISPLAY when there
// is no Xvfb. Mesa's software renderer draws, and SDL's dummy audio driver plays.
#pragma once
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

extern char** environ;

namespace br::testing {

class TestDisplay {
 public:
  static TestDisplay& get() {
    static TestDisplay d;
    return d;
  }
  bool ready() const { return ready_; }
  const std::string& why_not() const { return why_; }

  // Mesa unloads its driver at exit, before the leak checker could name it in a report
  // (and so match the suppressions); once a window is open, keep every GL driver loaded.
  static void keep_drivers_loaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
          std::string name = info->dlpi_name ? info->dlpi_name : "";
          if (name.find("_dri.so") != std::string::npos || name.find("libgallium") != std::string::npos)
            dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
          return 0;
        },
        nullptr);
  }

 private:
  TestDisplay() {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (start_xvfb()) return;
    if (const char* d = std::getenv("DISPLAY"); d && *d) {
      ready_ = true;
      return;
    }
    why_ = "no display: neither Xvfb (Debian package xvfb) nor DISPLAY is there; " + why_;
  }
  ~TestDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool start_xvfb() {
    const char* candidates[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
    std::string xvfb;
    for (const char* c : candidates)
      if (std::filesystem::exists(c)) xvfb = c;
    if (xvfb.empty()) {
      why_ = "Xvfb not found";
      return false;
    }
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::string fd = std::to_string(fds[1]);
    std::string prog = xvfb;
    char a1[] = "-displayfd", a3[] = "-screen", a4[] = "0", a5[] = "1280x720x24", a6[] = "-nolisten", a7[] = "tcp";
    char* argv[] = {prog.data(), a1, fd.data(), a3, a4, a5, a6, a7, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawn(&pid_, prog.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
      close(fds[0]);
      pid_ = -1;
      why_ = "Xvfb does not start";
      return false;
    }
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 15000) > 0) {
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (number.empty()) {
      why_ = "Xvfb gave no display number";
      return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    ready_ = true;
    return true;
  }

  bool ready_ = false;
  std::string why_;
  pid_t pid_ = -1;
};

}  // namespace br::testing
