// World-scoped state: each world keeps its own values, and static fields of the registry
// resolve through the world they are asked in; the engine's own per-run state. Kept fields:
// authored values with no member.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/render/components.h"
#include "engine/scene/registry.h"

namespace br {
namespace {

struct Choice {
  int level = 0;
};

struct Chooser : Component {};
Registration<Chooser> reg("WorldStateChooser", [](auto& t) {
  t.static_field("level", +[](World& w) -> int& { return w.state<Choice>().level; });
  t.instance_field("Instance");
  t.template keep<int>("unused").template keep<Ref<Object>>("unusedTarget");
});

TEST(WorldState, EachWorldKeepsItsOwnValues) {
  World a, b;
  a.state<Choice>().level = 3;
  EXPECT_EQ(b.state<Choice>().level, 0);
  EXPECT_EQ(a.state<Choice>().level, 3);

  const StaticField* level = Registry::get().find("WorldStateChooser")->static_field("level");
  level->set(b, 7);
  EXPECT_EQ(level->get(a), 3);
  EXPECT_EQ(level->get(b), 7);
}

TEST(WorldState, InstanceFieldReportsTheWorldsOwnInstance) {
  World a, b;
  Object& o = a.create("Chooser");
  auto& c = o.add_component<Chooser>();
  a.state<Ref<Chooser>>() = &c;
  const StaticField* inst = Registry::get().find("WorldStateChooser")->static_field("Instance");
  EXPECT_EQ(inst->get(a), "/Chooser");
  EXPECT_TRUE(inst->get(b).is_null());
}

// What the engine itself keeps per run: the device, the listener, materials, render
// settings and the script faults. A second world starts from the defaults.
TEST(WorldState, EngineStateOfOneWorldIsNotSeenByAnother) {
  World a, b;
  Platform::of(a).set_device_memory_mb(512);
  Platform::of(a).set_target_frame_rate(0);
  Platform::of(a).set_screen_sleep(false);
  EXPECT_TRUE(Platform::of(a).open_url("https://example.org/a"));
  AudioListener::of(a).volume = 0;
  Material red;
  red.name = "red";
  MaterialLibrary::of(a).add(red);
  RenderSettings::of(a).fog = true;
  Object& o = a.create("Faulty");
  World::log_fault(o.add_component<Chooser>(), "Update", "index 3 outside an array of 0");

  EXPECT_EQ(Platform::of(a).device_memory_mb(), 512);
  EXPECT_NE(Platform::of(b).device_memory_mb(), 512) << "b reads the machine";
  EXPECT_EQ(Platform::of(b).target_frame_rate(), -1);
  EXPECT_TRUE(Platform::of(b).screen_sleep());
  EXPECT_EQ(Platform::of(b).last_opened_url(), "");
  EXPECT_FLOAT_EQ(AudioListener::volume_in(a), 0);
  EXPECT_FLOAT_EQ(AudioListener::volume_in(b), 1);
  EXPECT_TRUE(MaterialLibrary::of(a).find("red"));
  EXPECT_FALSE(MaterialLibrary::of(b).find("red"));
  EXPECT_FALSE(RenderSettings::of(b).fog);
  EXPECT_EQ(a.fault_count(), 1);
  EXPECT_EQ(b.fault_count(), 0);
}

// Followers skip pose maths while a stamp is unchanged, so stamps must grow whenever a
// pose may have changed, also for objects built detached and attached later.
TEST(WorldState, PoseStampsGrowAcrossAttachAndParentMoves) {
  World w;
  Object& moved = w.create("Moved");
  for (int i = 0; i < 5; ++i) moved.set_local_position({static_cast<float>(i), 0, 0});
  auto detached = std::make_unique<Object>("Child");
  detached->set_local_position({1, 0, 0});
  const std::uint64_t before = moved.pose_stamp();
  Object& child = moved.add_child(std::move(detached));
  EXPECT_GT(child.pose_stamp(), before);
  const std::uint64_t attached = child.pose_stamp();
  moved.set_local_rotation(Quat::euler({0, 90, 0}));
  EXPECT_GT(child.pose_stamp(), attached) << "a parent's turn moves the child";
}

TEST(KeptFields, HoldAuthoredValuesAndCopyWithTheComponent) {
  World w;
  Object& target = w.create("Target");
  Object& o = w.create("Chooser");
  auto& c = o.add_component<Chooser>();
  const TypeInfo& info = *Registry::get().find("WorldStateChooser");
  const FieldInfo& unused = *info.field("unused");
  const FieldInfo& ref = *info.field("unusedTarget");
  EXPECT_EQ(unused.get(c), 0);
  EXPECT_TRUE(ref.get(c).is_null());

  ValueContext ctx;
  ctx.resolve = [&](const std::string& id) { return id == "t" ? &target : nullptr; };
  unused.set(c, 12, ctx);
  ref.set(c, "t", ctx);
  EXPECT_THROW(unused.set(c, "twelve", ctx), FieldError);
  EXPECT_EQ(unused.get(c), 12);
  EXPECT_EQ(ref.get(c), "/Target");

  Object& copy = w.create("Copy");
  auto& d = copy.add_component<Chooser>();
  unused.copy(d, c, ValueContext{});
  EXPECT_EQ(unused.get(d), 12);
}

}  // namespace
}  // namespace br
