// The menu fixture scene in a harness, with the gameplay scene as a stub second entry of
// the build list; operations are called by name through the registry, as buttons call them.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/scene/registry.h"
#include "engine/core/require.h"
#include "game/frontend/level_lock_images.h"
#include "game/frontend/main_menu.h"
#include "game/state/selection.h"
#include "tests/support/harness.h"

namespace br::testing {

inline std::filesystem::path frontend_fixture(const std::string& name) {
  return source_dir() / "tests/fixtures/frontend" / name;
}

class MenuScene : public ::testing::Test {
 protected:
  // Loads the menu afresh over `stored`, the saved settings as an earlier session left them;
  // the scene wakes but has not started.
  void wake(const std::vector<std::pair<std::string, int>>& stored = {}) {
    h.store().delete_all();
    for (const auto& [key, value] : stored) h.store().set_int(key, value);
    h.load({frontend_fixture("menu.json"), frontend_fixture("gameplay_stub.json")});
  }
  // Loads and runs the first frame, the menu's start.
  void open(const std::vector<std::pair<std::string, int>>& stored = {}) {
    wake(stored);
    h.frames(1);
  }

  MainMenu& menu() { return require_instance<MainMenu>(h.world); }
  LevelLockImages& locks() { return *h.world.find_first<LevelLockImages>(); }

  // Runs a MainMenu operation the way a bound button call does: faults are logged, not thrown.
  void call(const std::string& operation, const json& argument = nullptr) {
    const OpInfo* op = Registry::get().find("MainMenu")->op(operation);
    ASSERT_NE(op, nullptr) << "MainMenu has no operation " << operation;
    h.world.guard(menu(), operation, [&] { call_operation(menu(), *op, argument); });
  }

  int taps() { return menu().btn_tap_sound->play_count(); }
  bool shown(const Ref<Object>& o) { return o->active_self(); }

  Harness h;
};

}  // namespace br::testing
