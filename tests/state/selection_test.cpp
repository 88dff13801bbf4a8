// The current selection and the scripts' single instances belong to their world: two
// runtimes in one process each keep their own, and the console can only set a selection
// the rules allow. Runs the fixture menu scene in two runtimes side by side.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "app/console.h"
#include "app/runtime.h"
#include "engine/core/log.h"
#include "engine/core/require.h"
#include "game/frontend/main_menu.h"
#include "game/state/selection.h"
#include "tests/support/harness.h"

using namespace br;

namespace {

// A runtime over the fixture menu scene, its data and build list in a folder of its own.
struct MenuRuntime {
  // Builds the folder, boots the runtime from it and then attaches the console. A failed boot is
  // reported here, but a constructor cannot end the test, so the outcome is also kept in ok for
  // the test to assert before it uses the world.
  MenuRuntime(const std::filesystem::path& dir, int mode) {
    const auto fixtures = br::testing::source_dir() / "tests/fixtures/frontend";
    std::filesystem::create_directories(dir);
    // Without the recursive option this copies only the files directly inside the fixture folder.
    std::filesystem::copy(fixtures, dir);
    std::ofstream(dir / "build.json") << R"({"scenes": ["menu.json", "gameplay_stub.json"]})";
    RuntimeOptions o;
    o.data_dir = dir / "data";
    o.mode = mode;
    rt = std::make_unique<Runtime>(o);
    std::string error;
    ok = rt->boot_with(dir / "build.json", 0, error);
    EXPECT_TRUE(ok) << error;
    console = std::make_unique<Console>(*rt);
  }
  World& world() { return rt->world(); }
  json run(const std::string& line) { return console->execute(line); }

  // Declared before the console, which is built on it, so that the console is destroyed first.
  std::unique_ptr<Runtime> rt;
  std::unique_ptr<Console> console;
  bool ok = false;
};

class SelectionTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::set_echo(false); }
  br::testing::TempDir dir;
};

TEST_F(SelectionTest, TwoRuntimesKeepTheirOwnSelectionAndInstances) {
  // Modes 1 and 3 differ on purpose: a selection shared by the process would give both worlds the
  // same mode.
  MenuRuntime a(dir.path() / "a", 1), b(dir.path() / "b", 3);
  ASSERT_TRUE(a.ok && b.ok);
  a.rt->frame();
  b.rt->frame();
  EXPECT_EQ(selection(a.world()).mode, 1);
  EXPECT_EQ(selection(b.world()).mode, 3);

  MainMenu& menu_a = require_instance<MainMenu>(a.world());
  MainMenu& menu_b = require_instance<MainMenu>(b.world());
  EXPECT_NE(&menu_a, &menu_b);
  // Two different addresses alone would not show that each world got its own menu, so each
  // instance is also compared with the one found by searching its world.
  EXPECT_EQ(&menu_a, a.world().find_first<MainMenu>()) << "each world's instance is its own menu";
  EXPECT_EQ(&menu_b, b.world().find_first<MainMenu>());

  ASSERT_TRUE(a.run("set MainMenu.carNumber 3")["ok"]);
  ASSERT_TRUE(a.run("set MainMenu.levelNo 7")["ok"]);
  // The console writes a field of the menu, and the value is read back through the selection, so
  // both must lead to the same state.
  EXPECT_EQ(selection(a.world()).car_number, 3);
  EXPECT_EQ(selection(b.world()).car_number, 1) << "set in the other runtime";
  EXPECT_EQ(b.run("field MainMenu.levelNo")["value"], 1);
  // The console refers to the runtime, so it goes first. Runtime a then has to run a frame and
  // find its menu unchanged with b gone.
  b.console.reset();
  b.rt.reset();
  a.rt->frame();
  EXPECT_EQ(&require_instance<MainMenu>(a.world()), &menu_a) << "the other world went without touching this one";
}

TEST_F(SelectionTest, ConsoleSetsOnlyTheValuesTheRulesAllow) {
  MenuRuntime m(dir.path() / "rules", 2);
  ASSERT_TRUE(m.ok);
  m.rt->frame();
  struct Case {
    const char* field;
    int value;
    bool allowed;
  };
  // The allowed ranges are 1 to 3 for mode, 1 to 15 for levelNo and 1 to 4 for carNumber. The
  // table tries both ends of each and the first value beyond them.
  const Case cases[] = {
      {"mode", 1, true},       {"mode", 3, true},       {"mode", 0, false},      {"mode", 4, false},
      {"mode", 99, false},     {"levelNo", 1, true},    {"levelNo", 15, true},   {"levelNo", 0, false},
      {"levelNo", 16, false},  {"carNumber", 1, true},  {"carNumber", 4, true},  {"carNumber", 0, false},
      {"carNumber", 5, false}, {"carNumber", -1, false},
  };
  for (const Case& c : cases) {
    const std::string field = std::string("MainMenu.") + c.field;
    // The cases share one runtime, so the value to preserve is whatever the last accepted set
    // left: mode 0 is refused after mode 3 was taken, and the field must still read 3.
    const json before = m.run("field " + field)["value"];
    const json r = m.run("set " + field + " " + std::to_string(c.value));
    EXPECT_EQ(bool(r["ok"]), c.allowed) << field << " " << c.value << ": " << r.dump();
    EXPECT_EQ(m.run("field " + field)["value"], c.allowed ? json(c.value) : before) << field << " " << c.value;
    if (!c.allowed) {
      EXPECT_NE(r.dump().find(field), std::string::npos) << "the error names the field: " << r.dump();
    }
  }
  // Counted after the table has run, so that only faults raised by the following five frames can
  // change it.
  const long faults = m.rt->world().fault_count();
  for (int k = 0; k < 5; ++k) m.rt->frame();
  EXPECT_EQ(m.rt->world().fault_count(), faults) << "a refused selection must not fault the menu later";
}

}  // namespace
