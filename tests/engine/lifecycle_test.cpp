// Lifecycle rules of scripts: wake, enable, start, updates, disable, destroy, and faults.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"

using namespace br;

namespace {

// Where recorders write. The fixture points it at its own list before each test, so a Recorder can
// only be used in Lifecycle tests.
std::vector<std::string>* g_events = nullptr;

// Turns each hook into a line such as "a:awake", so a test can compare the exact order across
// objects. The label is read when a hook runs, so set it before the object joins the world.
struct Recorder : Script {
  std::string label;
  void on_awake() override { g_events->push_back(label + ":awake"); }
  void on_enable() override { g_events->push_back(label + ":enable"); }
  void start() override { g_events->push_back(label + ":start"); }
  void update() override { g_events->push_back(label + ":update"); }
  void late_update() override { g_events->push_back(label + ":late"); }
  void on_disable() override { g_events->push_back(label + ":disable"); }
  void on_destroy() override { g_events->push_back(label + ":destroy"); }
};

// Faults on every update, since index 5 lies outside its two values.
struct Faulty : Script {
  std::vector<int> values{1, 2};
  void update() override { at(values, 5) = 1; }
};

struct Counter : Script {
  int updates = 0;
  void update() override { ++updates; }
};

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    g_events = &events;
    Log::set_echo(false);
    // The log is shared by all tests, so it is emptied here to let a test count only its own
    // errors.
    Log::clear();
  }
  // Declared before world, so it is destroyed after it: a hook that runs while the world is torn
  // down still has a list to write to.
  std::vector<std::string> events;
  World world;
};

TEST_F(Lifecycle, WakeRunsOnFirstActivationEvenWhenDisabled) {
  auto obj = std::make_unique<Object>("A");
  // Inactive before it is adopted, so neither the adoption nor the following frame wakes it.
  obj->set_active(false);
  auto& r = obj->add_component<Recorder>();
  r.label = "a";
  r.set_enabled(false);
  Object& a = world.adopt(std::move(obj));
  world.frame(1.0 / 60);
  EXPECT_TRUE(events.empty());
  // Waking happens inside this call, without waiting for a frame. Enable does not follow, because
  // the script itself is still off.
  a.set_active(true);
  EXPECT_EQ(events, (std::vector<std::string>{"a:awake"}));
  a.set_active(false);
  a.set_active(true);
  EXPECT_EQ(events.size(), 1u) << "wake runs once";
  r.set_enabled(true);
  world.frame(1.0 / 60);
  EXPECT_EQ(events, (std::vector<std::string>{"a:awake", "a:enable", "a:start", "a:update", "a:late"}));
}

TEST_F(Lifecycle, StartRunsOnceBeforeFirstUpdateAndHooksFollowFrameOrder) {
  for (const char* name : {"a", "b"}) {
    auto o = std::make_unique<Object>(name);
    o->add_component<Recorder>().label = name;
    world.adopt(std::move(o));
  }
  world.frame(1.0 / 60);
  world.frame(1.0 / 60);
  // Wake and enable come in pairs per object, while start, update and late update each pass over
  // both objects before the next phase begins. The second frame has no start.
  EXPECT_EQ(events, (std::vector<std::string>{"a:awake", "a:enable", "b:awake", "b:enable", "a:start", "b:start",
                                              "a:update", "b:update", "a:late", "b:late", "a:update", "b:update",
                                              "a:late", "b:late"}));
}

TEST_F(Lifecycle, DeactivatingAParentDisablesChildrenAndDestroyIsDeferred) {
  Object& parent = world.create("P");
  auto c = std::make_unique<Object>("C");
  c->add_component<Recorder>().label = "c";
  Object& child = parent.add_child(std::move(c));
  world.frame(1.0 / 60);
  // Drops the wake and start events, so the next comparison sees only what deactivation causes.
  events.clear();
  parent.set_active(false);
  EXPECT_FALSE(child.active_in_hierarchy());
  // The child's own flag stays set; only its state in the hierarchy follows the parent. That is
  // how it comes back when the parent does.
  EXPECT_TRUE(child.active_self());
  EXPECT_EQ(events, (std::vector<std::string>{"c:disable"}));
  parent.set_active(true);
  world.destroy(parent);
  EXPECT_EQ(world.roots().size(), 1u) << "destruction waits for the end of the frame";
  world.frame(1.0 / 60);
  EXPECT_TRUE(world.roots().empty());
  EXPECT_EQ(events.back(), "c:destroy");
}

TEST_F(Lifecycle, AFaultLogsOneLineAndOtherScriptsGoOn) {
  Object& bad = world.create("Bad");
  bad.add_component<Faulty>();
  Object& good = world.create("Good");
  auto& counter = good.add_component<Counter>();
  world.frame(1.0 / 60);
  world.frame(1.0 / 60);
  EXPECT_EQ(counter.updates, 2);
  // One fault per frame over two frames: a script that faults is not switched off, but runs again
  // in the next frame.
  EXPECT_EQ(Log::error_count(), 2);
  EXPECT_TRUE(Log::contains("Faulty on 'Bad' in Update: index 5 outside an array of 2"));
}

TEST_F(Lifecycle, MissingReferenceIsAFaultNotACrash) {
  Ref<Object> ref;
  EXPECT_THROW(ref->set_active(true), ScriptFault);
  {
    // The reference o dangles once the frame below has removed the object, so the block keeps it
    // from being used afterwards. The Ref outlives it and turns false by itself.
    Object& o = world.create("Gone");
    ref = &o;
    world.destroy(o);
    world.frame(1.0 / 60);
  }
  EXPECT_FALSE(ref);
  EXPECT_THROW(ref.checked(), ScriptFault);
}

TEST(Transform, ReparentingKeepsTheWorldPose) {
  World world;
  Object& a = world.create("A");
  a.set_position({10, 0, 0});
  a.set_rotation(Quat::euler({0, 90, 0}));
  a.set_local_scale({2, 2, 2});
  Object& b = world.create("B");
  b.set_position({1, 2, 3});
  b.set_rotation(Quat::euler({0, 45, 0}));
  // The parent is moved, turned and scaled by 2, so the local pose has to be worked out anew for
  // the world pose to stay at (1, 2, 3).
  b.set_parent(&a);
  EXPECT_NEAR(b.position().x, 1, 1e-4);
  EXPECT_NEAR(b.position().y, 2, 1e-4);
  EXPECT_NEAR(b.position().z, 3, 1e-4);
  EXPECT_NEAR(angle_between(b.rotation(), Quat::euler({0, 45, 0})), 0, 0.05);
  EXPECT_EQ(b.path(), "/A/B");
  a.set_position({0, 0, 0});
  // Moving the parent from x = 10 to 0 takes the child from 1 to -9.
  EXPECT_NEAR(b.position().x, 1 - 10, 1e-3) << "the child follows its new parent";
  b.set_parent(nullptr);
  EXPECT_EQ(world.roots().size(), 2u);
}

TEST(Transform, EulerRoundTrip) {
  for (Vec3 e : {Vec3{0, 0, 0}, Vec3{10, 20, 30}, Vec3{0, 270, 0}, Vec3{350, 5, 0}}) {
    Vec3 back = Quat::euler(e).to_euler();
    // Compares rotations, not angle triples, because different angles can describe the same turn:
    // 350 and -10 degrees about x are equal.
    EXPECT_NEAR(angle_between(Quat::euler(back), Quat::euler(e)), 0, 0.05) << e.x << "," << e.y << "," << e.z;
  }
}

}  // namespace
