// The gameplay fixture scenes in the harness, the menu as a stub first
// entry of the build list, and helpers that run operations the way bound controls do.
// Depends on tests/support/harness.h, engine/physics and the level and route scripts.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/require.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/platform.h"
#include "engine/scene/registry.h"
#include "game/level/game_play.h"
#include "game/level/player_collision_control.h"
#include "game/state/selection.h"
#include "tests/support/harness.h"
#include "vehicle/mobile_controls.h"

namespace br::testing {

inline std::filesystem::path level_fixture(const std::string& name) {
  return source_dir() / "tests/fixtures/level" / name;
}

class LevelScene : public ::testing::Test {
 protected:
  void SetUp() override {
    select(1, 1, 1);
  }

  void select(int mode, int level, int car) {
    selection(h.world).mode = mode;
    selection(h.world).level_no = level;
    selection(h.world).car_number = car;
  }

  // Loads `scene` as the gameplay scene (build index 1, after the menu stub); it has woken
  // but not started.
  void wake(const std::string& scene = "gameplay.json") {
    h.load({level_fixture("menu_stub.json"), level_fixture(scene)}, 1);
  }
  // Loads and runs the first frame: every start of the scene has run.
  void open(const std::string& scene = "gameplay.json", double dt = Harness::kFrame) {
    wake(scene);
    h.frames(1, dt);
  }

  // Runs an operation the way a bound call does: a fault is logged, not thrown.
  void call(Component& c, const std::string& operation, const json& argument = nullptr) {
    const TypeInfo* type = Registry::get().find(typeid(c));
    ASSERT_NE(type, nullptr);
    const OpInfo* op = type->op(operation);
    ASSERT_NE(op, nullptr) << type->name << " has no operation " << operation;
    h.world.guard(c, operation, [&] { call_operation(c, *op, argument); });
  }
  void play(const std::string& operation, const json& argument = nullptr) { call(game(), operation, argument); }

  GamePlay& game() { return require_instance<GamePlay>(h.world); }
  Object& player() { return *require_instance<PlayerCollisionControl>(h.world).player; }
  bool shown(const std::string& path) { return h.at(path).active_self(); }
  float time_scale() { return h.world.time().scale; }

  Harness h;
};

}  // namespace br::testing
