// World-scoped state: each world keeps its own values, and static fields of the registry
// resolve through the world they are asked in.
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

}  // namespace
}  // namespace br
