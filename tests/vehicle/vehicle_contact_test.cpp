// The bus meeting route markers and barriers: reports to the marker's and the bus's scripts.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/vehicle/bus_world.h"

namespace br::testing {
namespace {

// Puts boxes in the way of the bus and records what the scripts on both sides are told. Heard
// writes each report as a line naming its own side, the event and the other object's tag, and all
// instances of a test append to the fixture's one list. Comparing that whole list therefore checks
// the order, with the box's line before the bus's, as well as missing or doubled reports.
struct Heard : Script {
  std::vector<std::string>* lines = nullptr;
  std::string label;
  void on_trigger_enter(Collider& o) override { lines->push_back(label + " enter " + o.object().tag()); }
  void on_trigger_exit(Collider& o) override { lines->push_back(label + " exit " + o.object().tag()); }
  void on_collision_enter(Collider& o) override { lines->push_back(label + " hit " + o.object().tag()); }
};

class BusContacts : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::set_echo(false);
    hear(bus.bus, "bus");
  }
  void hear(Object& o, const std::string& label) {
    auto& h = o.add_component<Heard>();
    h.lines = &lines;
    h.label = label;
  }
  Object& place(const std::string& tag, Vec3 at, Vec3 size, bool trigger) {
    Object& o = bus.world.create(tag);
    // The tag is what the other side writes into its line, so it has to match the label.
    o.set_tag(tag);
    o.set_position(at);
    auto& c = o.add_component<BoxCollider>();
    c.set_size(size);
    c.set_trigger(trigger);
    hear(o, tag);
    return o;
  }
  BusWorld bus;
  std::vector<std::string> lines;
};

TEST_F(BusContacts, DrivingThroughAMarkerReportsOneEntryAndOneExitToBothSides) {
  // The marker spans z 24 to 26, so a bus centred beyond 45 has left it completely.
  place("Stop", {0, 1.5f, 25}, {6, 3, 2}, true);
  bus.settle();
  bus.vehicle.set_throttle(1);
  bus.run(12);
  EXPECT_GT(bus.bus.position().z, 45);
  EXPECT_EQ(lines, (std::vector<std::string>{"Stop enter Player", "bus enter Stop", "Stop exit Player",
                                             "bus exit Stop"}));
}

TEST_F(BusContacts, HittingABarrierReportsOneCollision) {
  place("Barrier", {0, 1.5f, 20}, {8, 3, 1}, false);
  bus.settle();
  bus.vehicle.set_throttle(1);
  bus.run(8);
  EXPECT_EQ(lines, (std::vector<std::string>{"Barrier hit Player", "bus hit Barrier"}));
  // The barrier's near face is at z 19.5; a centre past 20 would mean that the bus went through.
  EXPECT_LT(bus.bus.position().z, 20);
}

TEST_F(BusContacts, ADeactivatedBusReportsNothingAndReportsAgainAfterActivation) {
  place("Stop", {0, 1.5f, 0}, {6, 3, 12}, true);  // around the parked bus
  bus.settle();
  ASSERT_EQ(lines.size(), 2u);
  bus.bus.set_active(false);
  bus.run(1);
  EXPECT_EQ(lines.size(), 2u) << "no exit for a deactivated bus";
  bus.bus.set_active(true);
  bus.run(0.5);
  // The second pair shows that activation forgets the old overlap and counts the marker as newly
  // entered.
  EXPECT_EQ(lines, (std::vector<std::string>{"Stop enter Player", "bus enter Stop", "Stop enter Player",
                                             "bus enter Stop"}));
}

TEST_F(BusContacts, TheConsolePathReachesTheBusScriptsThroughItsCollider) {
  // Far from the bus, and no frame is run, so the physics cannot add a report of its own.
  Object& marker = place("Stop", {100, 0, 100}, {2, 2, 2}, true);
  Collider* by = bus.vehicle.body_collider();
  ASSERT_EQ(by, &bus.hull);
  bus.physics.report_trigger(*marker.get_component<Collider>(), *by);
  EXPECT_EQ(lines, (std::vector<std::string>{"Stop enter Player", "bus enter Stop"}));
}

}  // namespace
}  // namespace br::testing
