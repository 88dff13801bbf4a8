// World-scoped state: each world keeps its own values, and static fields of the registry
// resolve through the world they are asked in. Kept fields: authored values with no member.
#include <gtest/gtest.h>

#include "engine/core/world.h"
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
