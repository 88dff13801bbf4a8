// What one fuzz input does, shared by the libFuzzer targets and the reliability tests that
// replay the corpus and every crash found. A failed invariant aborts, as a crash would.
// Depends on the scene loader (engine/scene), the runtime and console (app/) and the store.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/console.h"
#include "app/console_physics.h"
#include "app/console_services.h"
#include "app/runtime.h"
#include "engine/core/log.h"
#include "engine/scene/scene_file.h"
#include "engine/store/store.h"

namespace br::fuzz {

namespace fs = std::filesystem;

[[noreturn]] inline void violated(const std::string& what) {
  std::fprintf(stderr, "fuzz invariant violated: %s\n", what.c_str());
  std::abort();
}

// A directory of this process's own, removed at exit.
inline const fs::path& scratch_dir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("busroute-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(scratch_dir(), ec);
    });
    return d;
  }();
  return dir;
}

inline fs::path fixtures() { return fs::path(BUSROUTE_SOURCE_DIR) / "tests/fixtures/reliability"; }

// The bytes become a scene file beside a link to the fixture templates ("t/stop.json"), and go
// through the loader as the scene manager calls it. A bad file must end in SceneError; any
// other exception escapes and counts as a crash.
inline void scene_input(std::string_view bytes) {
  static const fs::path file = [] {
    const fs::path dir = scratch_dir() / "scene";
    fs::create_directories(dir);
    fs::create_directory_symlink(fixtures() / "templates", dir / "t");
    return dir / "scene.json";
  }();
  Log::set_echo(false);
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  try {
    SceneContent content = load_scene_file(file);
  } catch (const SceneError&) {
  }
  Log::clear();
}

// Frames a `frames` or `advance` line asks for, read as the console reads it; negative for
// other lines and for numbers the console rejects anyway. Long runs are legitimate, so the
// fuzzer skips them rather than time out.
inline double frames_asked(const std::vector<std::string>& words) {
  namespace lim = console_limits;
  if (words.size() < 2 || (words[0] != "frames" && words[0] != "advance")) return -1;
  try {
    if (words[0] == "frames") return Console::number(words[1], "N", lim::frame_count);
    const double dt = words.size() > 2 ? Console::number(words[2], "DT", lim::advance_step) : 1.0 / 60;
    return Console::number(words[1], "SECONDS", lim::advance_seconds) / (dt < 1.0 / 3 ? dt : 1.0 / 3);
  } catch (const std::runtime_error&) {
    return -1;
  }
}

// The console as `busroute console` runs it: a fresh game over the fixture build list, one
// reply per line, each written out as JSON. Afterwards the store must read back as it was.
inline void console_input(std::string_view bytes) {
  constexpr double kFrameBudget = 600;
  const fs::path data = scratch_dir() / "console";
  fs::remove_all(data);
  Log::set_echo(false);
  Log::clear();

  std::vector<std::pair<std::string, int>> saved;
  {
    RuntimeOptions options;
    options.data_dir = data;
    options.services.clock_start = sdk::LocalTime{1'714'557'600'000};  // 2024-05-01 10:00
    Runtime rt(options);
    std::string error;
    if (!rt.boot_with(fixtures() / "console/build.json", 0, error)) violated("the fixture game does not boot: " + error);
    Console console(rt);
    add_physics_commands(console, rt);
    add_service_commands(console, rt);

    // Triage: BUSROUTE_FUZZ_ECHO=1 prints each line and its reply.
    static const bool echo = std::getenv("BUSROUTE_FUZZ_ECHO") != nullptr;
    double budget = kFrameBudget;
    std::istringstream lines{std::string(bytes)};
    std::string line;
    while (!console.quit_requested() && std::getline(lines, line)) {
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      std::vector<std::string> words;
      std::istringstream in(line);
      for (std::string w; in >> w;) words.push_back(w);
      const double frames = frames_asked(words);
      if (frames > budget) continue;
      if (frames > 0) budget -= frames;
      const std::string written = console.reply(line);
      const json reply = json::parse(written, nullptr, false);
      if (!reply.is_object() || !reply.contains("ok") || !reply["ok"].is_boolean())
        violated("not a JSON object with a boolean \"ok\": " + written);
      if (written.find('\n') != std::string::npos) violated("a reply spans lines: " + written);
      if (echo) std::fprintf(stderr, "> %s\n%s\n", line.c_str(), written.c_str());
    }
    rt.store().save();
    saved = rt.store().all();
  }
  Log::clear();
  auto reopened = Store::open(data);
  if (!reopened) violated("the store does not reopen");
  if (Log::error_count() != 0) violated("the store reopens with an error: " + Log::history().front().text);
  if (reopened->all() != saved) violated("the store reads back other contents than it held");
  Log::clear();
}

}  // namespace br::fuzz
