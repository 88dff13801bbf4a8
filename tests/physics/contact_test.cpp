// Trigger and collision reports: who hears them, how often, and silence while out of the world.
#include "engine/physics/sphere_collider.h"
#include "tests/physics/physics_fixture.h"

namespace br::testing {
namespace {

// Sends a probe body into a trigger, a wall or the ground and compares the shared line list with
// the exact reports expected, in order. Each ContactLog appends to that one list, so lines pile up
// through a test until it is cleared. The marker spans z 9 to 11 and the probe reaches 0.5 ahead
// of its centre, so they overlap from probe z 8.5 to 11.5. Members are built in declaration order,
// so probe must stay above probe_body.
class Contacts : public PhysicsTest {
 protected:
  // A marker volume at z = 10 and a probe body moving through it along +z, no gravity.
  void SetUp() override {
    PhysicsTest::SetUp();
    marker.get_component<BoxCollider>()->set_trigger(true);
    listen(marker, "marker");
    probe_body.set_use_gravity(false);
    listen(probe, "probe");
  }
  void launch(float speed) { probe_body.set_velocity({0, 0, speed}); }

  Object& marker = box("Marker", {0, 0, 10}, {4, 4, 2}, "Stop");
  Object& probe = box("Probe", {0, 0, 0}, {1, 1, 1}, "Player");
  Rigidbody& probe_body = body(probe);
};

TEST_F(Contacts, PassingThroughATriggerReportsOneEntryAndOneExitToBothSides) {
  // The first run ends near z 9.5, inside the marker, and the second near 14.5, beyond it. The
  // list is not cleared in between, so a repeated entry would show too.
  launch(10);
  run(0.95);
  EXPECT_EQ(lines, (std::vector<std::string>{"marker enter Player", "probe enter Stop"}));
  run(0.5);
  EXPECT_EQ(lines, (std::vector<std::string>{"marker enter Player", "probe enter Stop", "marker exit Player",
                                             "probe exit Stop"}));
}

TEST_F(Contacts, ADisabledScriptStillHearsSoItCanWakeItself) {
  marker.get_component<ContactLog>()->set_enabled(false);
  launch(10);
  run(0.95);
  EXPECT_EQ(lines, (std::vector<std::string>{"marker enter Player", "probe enter Stop"}));
}

TEST_F(Contacts, AColliderOnAChildReportsToItsObjectAndToTheBodysObject) {
  Object& nose = world.create("Nose", &probe);
  // After the run the probe is near z 8: the nose sphere spans about 10.5 to 11.5 and still
  // overlaps the marker, while the box front is only at 8.5.
  nose.set_local_position({0, 0, 3});
  nose.set_tag("Nose");
  nose.add_component<SphereCollider>().set_radius(0.5f);
  listen(nose, "nose");
  launch(10);
  run(0.8);  // the nose is inside, the probe's own box not yet
  EXPECT_EQ(lines, (std::vector<std::string>{"marker enter Nose", "nose enter Stop", "probe enter Stop"}));
}

TEST_F(Contacts, HittingASolidBoxReportsOneCollisionToBothSides) {
  Object& wall = box("Wall", {0, 0, 5}, {6, 6, 1}, "Barrier");
  listen(wall, "wall");
  // The wall's near face is at z 4.5, which stops the probe well short of the marker, so no
  // trigger lines mix in.
  launch(8);
  run(2.0);
  EXPECT_EQ(lines, (std::vector<std::string>{"wall hit Player", "probe hit Barrier"}));
  EXPECT_LT(probe.position().z, 5) << "a solid box stops the probe";
}

TEST_F(Contacts, ABodyAtRestOnTheGroundReportsItsLandingOnce) {
  box("Ground", {0, -10, 0}, {20, 1, 20}, "Ground");
  probe_body.set_use_gravity(true);
  // The fall of 9 units takes about 1.4 s, leaving over a second of lasting contact in which a
  // repeated report would show.
  run(3.0);
  EXPECT_EQ(lines, (std::vector<std::string>{"probe hit Ground"})) << "once, though it stays in contact";
}

TEST_F(Contacts, LeavingTheWorldIsSilentAndComingBackEntersAgain) {
  struct Case {
    const char* how;
    void (*leave)(Object& probe, bool out);
  };
  const Case cases[] = {
      {"deactivated object", [](Object& p, bool out) { p.set_active(!out); }},
      {"disabled collider", [](Object& p, bool out) { p.get_component<BoxCollider>()->set_enabled(!out); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    lines.clear();
    probe.set_position({0, 0, 10});
    probe_body.set_velocity({});
    run(0.1);
    ASSERT_EQ(lines.size(), 2u);
    c.leave(probe, true);
    run(0.5);
    EXPECT_EQ(lines.size(), 2u) << "no exit while out, nothing reported";
    c.leave(probe, false);
    run(0.1);
    EXPECT_EQ(lines, (std::vector<std::string>{"marker enter Player", "probe enter Stop", "marker enter Player",
                                               "probe enter Stop"}));
    c.leave(probe, true);  // out again, so the next case starts fresh
    run(0.1);
    c.leave(probe, false);
    // The probe is switched on and moved before the next frame, so it comes back clear of the
    // marker.
    probe.set_position({0, 0, -20});
    run(0.1);
  }
}

TEST_F(Contacts, ReportsMadeByHandGoThroughTheSameDelivery) {
  auto& marker_collider = *marker.get_component<BoxCollider>();
  auto& probe_collider = *probe.get_component<BoxCollider>();
  // No frame runs in this test, so each call must deliver before it returns; the first collider's
  // side hears first.
  physics.report_trigger(marker_collider, probe_collider);
  physics.report_trigger_exit(marker_collider, probe_collider);
  physics.report_collision(marker_collider, probe_collider);
  EXPECT_EQ(lines, (std::vector<std::string>{"marker enter Player", "probe enter Stop", "marker exit Player",
                                             "probe exit Stop", "marker hit Player", "probe hit Stop"}));
}

TEST_F(Contacts, AFaultInAReportIsLoggedAndTheOtherSideStillHears) {
  struct Faulty : Script {
    std::vector<int> none;
    void on_trigger_enter(Collider&) override { at(none, 3) = 1; }
  };
  marker.add_component<Faulty>();
  Log::clear();
  launch(10);
  run(0.95);
  EXPECT_EQ(lines, (std::vector<std::string>{"marker enter Player", "probe enter Stop"}));
  EXPECT_TRUE(Log::contains("in OnTriggerEnter: index 3 outside an array of 0"));
}

TEST_F(Contacts, AReportThatSwitchesTheOtherSideOffStopsItsOwnPendingReports) {
  struct Switcher : Script {
    // The marker's side is told first, so the probe is already inactive when its own turn comes.
    void on_trigger_enter(Collider& other) override { other.object().set_active(false); }
  };
  marker.add_component<Switcher>();
  launch(10);
  run(0.95);
  EXPECT_EQ(lines, (std::vector<std::string>{"marker enter Player"})) << "the probe left before it heard";
  EXPECT_FALSE(probe.active_self());
}

TEST_F(Contacts, TriggersRidingOnABodyIgnoreThatBody) {
  Object& sensor = world.create("Sensor", &probe);
  sensor.set_tag("Sensor");
  auto& c = sensor.add_component<BoxCollider>();
  // The sensor encloses the probe's box but ends at z 1.5, far from the marker, so only the body's
  // own trigger could add a line.
  c.set_size({3, 3, 3});
  c.set_trigger(true);
  run(0.2);
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace br::testing
