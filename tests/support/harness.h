// A small in-process game for scenario tests: a world with a settings store in its own
// temporary directory, a scene manager, a physics world, and helpers to load fixture
// scenes and run time.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_manager.h"
#include "engine/store/store.h"
#include "engine/store/store_stage.h"

namespace br::testing {

inline std::filesystem::path source_dir() { return BUSROUTE_SOURCE_DIR; }

// A fresh directory per test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "busroute";
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = std::filesystem::temp_directory_path() / ("busroute-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class Harness {
 public:
  static constexpr double kFrame = 1.0 / 60;

  Harness() {
    Log::set_echo(false);
    Log::clear();
    store_ = Store::open(dir_.path());
    store_stage_ = std::make_unique<StoreStage>(world, *store_);
  }
  ~Harness() { world.clear_all(); }

  // Loads scene files as the build list (index = position) and starts the first.
  void load(const std::vector<std::filesystem::path>& files, int start = 0) {
    std::vector<SceneManager::Entry> list;
    for (const auto& f : files) {
      json doc = parse_json_file(f);
      list.push_back({doc.value("name", f.stem().string()), f});
    }
    scenes.set_build_list(std::move(list));
    scenes.load_now(start);
  }
  // Writes `doc` to a file in the test's directory and loads it as the only scene.
  void load_json(const json& doc, const std::string& file_name = "scene.json") {
    auto p = dir_.path() / file_name;
    std::ofstream(p) << doc.dump(2);
    load({p});
  }

  void frames(int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) world.frame(dt);
  }
  // Runs whole frames until `seconds` of real time have passed.
  void seconds(double s, double dt = kFrame) {
    int n = static_cast<int>(s / dt + 0.5);
    frames(n, dt);
  }

  Object& at(const std::string& path) {
    Object* o = world.find_path(path);
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
  }
  Store& store() { return *store_; }
  const std::filesystem::path& dir() const { return dir_.path(); }

  TempDir dir_;
  World world;
  SceneManager scenes{world};
  PhysicsWorld physics{world};

 private:
  std::unique_ptr<Store> store_;
  std::unique_ptr<StoreStage> store_stage_;
};

}  // namespace br::testing
