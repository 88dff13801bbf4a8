// The automation console end to end over a small fixture scene: every command of the
// engine layer, its replies, and its errors on bad input.
#include <gtest/gtest.h>

#include "app/console.h"
#include "engine/core/log.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/text.h"
#include "tests/support/harness.h"

using namespace br;

namespace {

// A script made for these tests, sitting on the fixture scene's Hub object. Its fields cover a
// reference, a list of references, a whole number, a float and a string, so the commands can be
// tried on each kind, and its operations cover a plain call, one with an argument, one that faults
// and one that changes scene.
struct ConsoleProbe : Script {
  Ref<Text> label;
  std::vector<Ref<Object>> panels;
  int calls = 0;
  float speed = 1;
  std::string title = "t";
  void Bump() { ++calls; }
  void Rename(std::string s) { title = std::move(s); }
  // The fixture fills panels with two entries, so index 9 makes the checked access at() fail on
  // purpose.
  void Boom() { at(panels, 9)->set_active(false); }
  void LoadSecond() { world()->service<SceneManager>()->load("Second"); }
};


// Kept in the world's state and not in a C++ static, so each world gets its own value behind the
// "counter" static field.
struct ProbeCounter {
  int value = 0;
};

// Registration happens while this object is constructed, before the tests run. The strings are the
// names that console commands use. The counter's accessor returns a reference, which lets "set"
// write through it.
const Registration<ConsoleProbe> reg("ConsoleProbe", [](TypeBuilder<ConsoleProbe>& t) {
  t.field("label", &ConsoleProbe::label)
      .field("panels", &ConsoleProbe::panels)
      .field("calls", &ConsoleProbe::calls)
      .field("speed", &ConsoleProbe::speed)
      .field("title", &ConsoleProbe::title)
      .static_field("counter", +[](World& w) -> int& { return w.state<ProbeCounter>().value; })
      .op("Bump", &ConsoleProbe::Bump)
      .op("Rename", &ConsoleProbe::Rename)
      .op("Boom", &ConsoleProbe::Boom)
      .op("LoadSecond", &ConsoleProbe::LoadSecond);
});

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::set_echo(false);
    RuntimeOptions o;
    o.data_dir = dir.path();
    rt = std::make_unique<Runtime>(o);
    std::string error;
    ASSERT_TRUE(rt->boot_with(br::testing::source_dir() / "tests/fixtures/console/build.json", 0, error)) << error;
    console = std::make_unique<Console>(*rt);
  }
  json run(const std::string& line) { return console->execute(line); }

  // Declaration order matters: members are destroyed in reverse, so the console goes before the
  // runtime it refers to, and the directory outlives both.
  br::testing::TempDir dir;
  std::unique_ptr<Runtime> rt;
  std::unique_ptr<Console> console;
};

TEST_F(ConsoleTest, FramesAndAdvanceReportTheClocks) {
  json r = run("frames 3");
  EXPECT_TRUE(r["ok"]);
  EXPECT_EQ(r["frames"], 3);
  EXPECT_EQ(r["scene"], "Panel");
  r = run("advance 1 0.25");
  // Three default frames make 0.05 s. One second in steps of 0.25 adds four frames, giving 7
  // frames and 1.05 s.
  EXPECT_EQ(r["frames"], 7);
  EXPECT_NEAR(r["realTime"].get<double>(), 1.05, 1e-3);
  r = run("advance 1 0.5");
  // The 0.5 step is cut to a third of a second, so one more second takes three frames, not two: 7
  // + 3 = 10, at 2.05 s.
  EXPECT_EQ(r["frames"], 10) << "frames longer than a third of a second count a third";
  EXPECT_NEAR(r["realTime"].get<double>(), 2.05, 1e-3);
}

TEST_F(ConsoleTest, GetResolvesPathsAndFieldReferences) {
  json r = run("get /Canvas/Label");
  ASSERT_TRUE(r["ok"]) << r.dump();
  EXPECT_EQ(r["components"][0]["type"], "Text");
  EXPECT_EQ(r["components"][0]["text"], "ready");
  EXPECT_EQ(run("get ConsoleProbe.label")["path"], "/Canvas/Label");
  EXPECT_EQ(run("get ConsoleProbe.panels[1]")["name"], "Locked");
  // After a field reference, a slash steps down to a child, either by index or by name; this line
  // and the next reach the same object.
  EXPECT_EQ(run("get ConsoleProbe.panels[0]/0")["name"], "Caption");
  EXPECT_EQ(run("get ConsoleProbe.panels[0]/Caption")["name"], "Caption");
}

TEST_F(ConsoleTest, FieldSetAndInvokeGoThroughTheRegistry) {
  EXPECT_EQ(run("field ConsoleProbe.speed")["value"], 1.0);
  EXPECT_EQ(run("set ConsoleProbe.speed 2.5")["value"], 2.5);
  // Everything after the target counts as the value, so the space is kept.
  EXPECT_EQ(run("set ConsoleProbe.title two words")["value"], "two words");
  EXPECT_EQ(run("set ConsoleProbe.counter 4")["value"], 4);
  EXPECT_EQ(run("field ConsoleProbe.counter")["value"], 4);
  EXPECT_TRUE(run("invoke ConsoleProbe.Bump")["ok"]);
  EXPECT_TRUE(run("invoke ConsoleProbe.Rename Level3")["ok"]);
  EXPECT_EQ(run("field ConsoleProbe.title")["value"], "Level3");
  EXPECT_EQ(run("field ConsoleProbe.calls")["value"], 1);
}

TEST_F(ConsoleTest, ClickRunsOnlyWhatATapWould) {
  json r = run("click /Canvas/Locked");
  EXPECT_TRUE(r["ok"]);
  // "ok" says that the command was valid, while "ran" says whether the button's action took place.
  // A locked button gives true and false.
  EXPECT_FALSE(r["ran"]);
  json list = run("buttons")["buttons"];
  ASSERT_EQ(list.size(), 2u) << list.dump();
  EXPECT_EQ(list[0]["label"], "Go!");
  EXPECT_TRUE(run("click /Canvas/Next")["ran"]);
  // The click only requests the scene; the change shows after a frame.
  run("frames 1");
  EXPECT_EQ(run("scene")["name"], "Second");
  EXPECT_EQ(run("scene")["buildIndex"], 1);
}

TEST_F(ConsoleTest, PrefsRoundTripThroughTheStore) {
  // A missing key reads as 0, so "exists" is what tells it from a stored zero.
  EXPECT_EQ(run("pref coins")["value"], 0);
  EXPECT_FALSE(run("pref coins")["exists"]);
  EXPECT_TRUE(run("setpref coins 1500")["ok"]);
  EXPECT_EQ(run("prefs")["prefs"]["coins"], 1500);
  EXPECT_TRUE(run("delpref coins")["ok"]);
  EXPECT_FALSE(run("pref coins")["exists"]);
}

TEST_F(ConsoleTest, ScriptFaultsAreReportedAndLogged) {
  // Emptying the log first means that the last line read below comes from this fault.
  Log::drain();
  json r = run("invoke ConsoleProbe.Boom");
  EXPECT_FALSE(r["ok"]);
  EXPECT_NE(r["error"].get<std::string>().find("index 9 outside an array of 2"), std::string::npos);
  json lines = run("log")["lines"];
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().get<std::string>().find("ConsoleProbe on 'Hub' in Boom"), std::string::npos);
}

TEST_F(ConsoleTest, BadInputGetsAClearErrorAndNeverThrows) {
  struct Case {
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {"", "empty command"},
      {"fly away", "unknown command 'fly'"},
      {"frames", "usage: frames N [DT]"},
      {"frames many", "expected a number, got 'many'"},
      {"frames -1", "expected a whole number"},
      {"get /Nowhere", "no object at /Nowhere"},
      {"get Nope.field", "unknown script type 'Nope'"},
      {"get ConsoleProbe.missing", "ConsoleProbe has no field 'missing'"},
      {"get ConsoleProbe.panels[7]", "index outside the array of 2"},
      {"get ConsoleProbe.speed", "does not refer to an object"},
      {"get ConsoleProbe.label/4", "has no child 4"},
      {"set ConsoleProbe.speed fast", "expected a number"},
      {"invoke ConsoleProbe.Fly", "has no operation 'Fly'"},
      {"invoke ConsoleProbe.Bump 3", "takes no argument"},
      {"click /Canvas/Label", "has no Button"},
      {"setpref coins lots", "expected a 32-bit whole number"},
      {"setpref coins 99999999999", "expected a 32-bit whole number"},
      {"key space", "usage: key escape"},
      {"frames 1 0.1 9", "usage: frames N [DT]"},
      {"get /Hub /Hub", "usage: get TARGET"},
      {"prefs all", "usage: prefs"},
      {"setpref coins", "usage: setpref KEY VALUE"},
      {"setpref coins 1.5", "setpref VALUE: expected a 32-bit whole number, got '1.5'"},
  };
  for (const auto& c : cases) {
    json r = run(c.line);
    EXPECT_FALSE(r["ok"]) << c.line;
    // The expected text need only occur within the error. The empty default turns a reply without
    // an error into a failed check instead of an exception.
    EXPECT_NE(r.value("error", "").find(c.error), std::string::npos) << c.line << " -> " << r.dump();
  }
}

TEST_F(ConsoleTest, SetRefusesNumbersAWholeNumberFieldCannotHold) {
  ASSERT_EQ(run("set ConsoleProbe.calls 5")["value"], 5);
  // The list holds numbers too large for a 32-bit int, one below its range and a fraction.
  // 2147483648 is one past the maximum, and the maximum itself is accepted at the end.
  for (const char* value : {"1e18", "1e300", "99999999999", "3e9", "-3e9", "2.5", "2147483648"}) {
    json r = run(std::string("set ConsoleProbe.calls ") + value);
    EXPECT_FALSE(r["ok"]) << value << " -> " << r.dump();
    EXPECT_NE(r.value("error", "").find("ConsoleProbe.calls: expected a whole number"), std::string::npos)
        << value << " -> " << r.dump();
  }
  EXPECT_EQ(run("field ConsoleProbe.calls")["value"], 5) << "the field keeps its value";
  EXPECT_EQ(run("set ConsoleProbe.calls 2147483647")["value"], 2147483647);
}

TEST_F(ConsoleTest, BackKeyLastsOneFrame) {
  // The key is down as soon as the command returns, and the next frame sees it and then clears it.
  run("key escape");
  EXPECT_TRUE(rt->world().input().back_key);
  run("frames 1");
  EXPECT_FALSE(rt->world().input().back_key);
}

}  // namespace
