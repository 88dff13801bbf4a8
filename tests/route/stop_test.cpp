// The stops: "Pickup" and "Drop" hold the bus at their pose for the door button,
// "Passenger" opens the door by itself; and a whole mode-1 level from the pickup through the
// door button, the walkers and the drop to four completions.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "game/route/passenger_walker.h"
#include "tests/route/route_scene.h"
#include "vehicle/dashboard_display.h"
#include "vehicle/on_screen_buttons.h"

namespace br::testing {
namespace {

// Runs the bus into the stops of a RouteScene and checks what each one leaves behind. A test picks
// mode and level with select() where they matter, then calls open(), then enter() with the path of
// a stop; the helpers below read the outcome from the scene in h. The three kinds of stop share
// the held bus and the stop camera, and differ in the controls, the music and the door. The last
// test chains pickup, door button, boarding, drop and payment, so its later steps rely on the
// state left by the earlier ones.
class StopTest : public RouteScene {
 protected:
  bool buttons_on() { return game().object().get_component<OnScreenButtons>()->enabled(); }
  bool dashboard_on() { return game().object().get_component<DashboardDisplay>()->enabled(); }
  // The marker object placed in the scene is the expected value, so no coordinates are repeated
  // here; position and rotation are compared separately, each with a small tolerance.
  void expect_at(const std::string& pose) {
    const Object& p = h.at(pose);
    EXPECT_LT(distance(bus().position(), p.position()), 1e-4f) << pose;
    EXPECT_LT(angle_between(bus().rotation(), p.rotation()), 0.01f) << pose;
  }
  // Holds only what pickup, drop and passenger stop have in common. The on-screen controls stay
  // out of it, because a drop leaves the button and dashboard components enabled while the other
  // two switch them off.
  void expect_stopped() {
    EXPECT_TRUE(body().is_kinematic());
    EXPECT_FALSE(vehicle().engine_running());
    EXPECT_TRUE(shown("/PassengerCam"));
    EXPECT_FALSE(chase_view().enabled());
  }
  bool click_door() { return h.at("/Canvas/DoorButton").get_component<Button>()->click(); }
};

TEST_F(StopTest, APickupHoldsTheBusAtItsPoseSilencesTheMusicAndOffersTheDoorButton) {
  open();
  // What the stop must switch off has to be on first, otherwise the checks after enter() would
  // pass without the stop doing anything.
  ASSERT_TRUE(buttons_on() && dashboard_on() && vehicle().engine_running() && chase_view().enabled());
  enter("/Route/Pickup");
  EXPECT_FLOAT_EQ(game().music_volume, 0);
  EXPECT_EQ(plays("/BusArrivedMessage"), 1);
  expect_stopped();
  EXPECT_TRUE(shown("/Canvas/DoorButton"));
  EXPECT_FALSE(buttons_on());
  EXPECT_FALSE(dashboard_on());
  EXPECT_FALSE(shown("/Canvas/ControlBtns"));
  expect_at("/Route/Pickup/PickupPose");
  EXPECT_TRUE(shown("/Canvas/MESSAGES/PassengerMessage"));
  EXPECT_FALSE(shown("/Route/Pickup"));
  // Holding the bus needs no running sequence, so the pose must still match after 8 more frames of
  // 0.25 s, which is 2 s of game time.
  EXPECT_EQ(registry().running_sequences(), 0);
  step(8);
  expect_at("/Route/Pickup/PickupPose");
  step(2);
  // music_volume is the wanted level and music->volume the one on the source, so the second is
  // read only after more frames have run.
  EXPECT_FLOAT_EQ(game().music->volume, 0) << "applied every frame";
}

TEST_F(StopTest, AModeThreePickupShowsTheLevelsSecondStopOrDropMarker) {
  struct Case {
    int mode, level;
    std::vector<const char*> shows;
  };
  // Each case walks this full list, so a marker shown at the wrong level fails just as a missing
  // one does.
  const char* all[] = {"/PickUp2", "/Passenger2", "/Drop_Pointlevel6", "/Drop_Pointlevel7", "/PickUp2_10",
                       "/Passsenger2_10"};
  const Case cases[] = {
      {3, 5, {"/PickUp2", "/Passenger2"}},
      {3, 6, {"/Drop_Pointlevel6"}},
      {3, 7, {"/Drop_Pointlevel7"}},
      {3, 10, {"/PickUp2_10", "/Passsenger2_10"}},
      {3, 4, {}},
      {1, 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " level " + std::to_string(c.level));
    select(c.mode, c.level);
    open();
    enter("/Route/Pickup");
    for (const char* o : all) {
      // The string_view makes std::find compare the text; two plain char pointers would be
      // compared by address.
      const bool expected = std::find(c.shows.begin(), c.shows.end(), std::string_view(o)) != c.shows.end();
      EXPECT_EQ(shown(o), expected) << o;
    }
  }
}

TEST_F(StopTest, ADropHoldsTheBusAndHidesOnlyTheGroupOfControls) {
  open();
  // No pickup has run in this test, so the drop is activated by hand; in the whole-level test
  // below the door button at the pickup brings it up.
  h.at("/Route/Drop").set_active(true);
  enter("/Route/Drop");
  EXPECT_FLOAT_EQ(game().music_volume, 0);
  EXPECT_EQ(plays("/AskingServicesMessage"), 1);
  expect_stopped();
  EXPECT_FALSE(shown("/Canvas/ControlBtns"));
  EXPECT_TRUE(buttons_on()) << "the package's components are left as they are";
  EXPECT_TRUE(dashboard_on());
  EXPECT_TRUE(shown("/Canvas/DoorButton"));
  expect_at("/Route/Drop/DropPose");
  EXPECT_FALSE(shown("/Route/Drop"));
}

TEST_F(StopTest, APassengerStopOpensTheDoorItselfAndShowsItsLevelsGroupInAnyMode) {
  struct Case {
    int mode, level;
    bool group_a, group_b;
  };
  // Level 5 shows group A in modes 1 and 2 alike, level 6 shows group B, and level 4 shows neither
  // and leaves both dummies standing.
  const Case cases[] = {{1, 5, true, false}, {2, 5, true, false}, {3, 6, false, true}, {1, 4, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " level " + std::to_string(c.level));
    select(c.mode, c.level);
    open();
    // Both groups start hidden, so a visible one can only come from the stop.
    h.at("/Passengers2A").set_active(false);
    h.at("/Passengers2B").set_active(false);
    // Taken before enter(), because the 3 s of the passenger message count from there: it is still
    // up at 2.75 s and gone at 3 s.
    const double t = now();
    enter("/Route/PassengerStop");
    EXPECT_EQ(plays("/BusArrivedMessage"), 1);
    expect_stopped();
    EXPECT_FALSE(buttons_on());
    EXPECT_FALSE(shown("/Canvas/ControlBtns"));
    EXPECT_FALSE(shown("/Canvas/DoorButton")) << "no door button at such a stop";
    EXPECT_FLOAT_EQ(game().music_volume, 1) << "nor silence";
    expect_at("/Route/PassengerStop/PassengerPose");
    EXPECT_FALSE(shown("/Route/PassengerStop"));
    EXPECT_EQ(shown("/Passengers2A"), c.group_a);
    EXPECT_EQ(shown("/DummyPassenger2A"), !c.group_a);
    EXPECT_EQ(shown("/Passengers2B"), c.group_b);
    EXPECT_EQ(shown("/DummyPassenger2B"), !c.group_b);
    EXPECT_EQ(state("/Bus/Door"), "Open");
    EXPECT_TRUE(shown("/Canvas/MESSAGES/PassengerMessage"));
    run_until(t, 3 - kStep);
    EXPECT_TRUE(shown("/Canvas/MESSAGES/PassengerMessage"));
    run_until(t, 3);
    EXPECT_FALSE(shown("/Canvas/MESSAGES/PassengerMessage"));
  }
}

// The fixture's group of four waits at the pickup with one-point paths to the door, and
// leaves at the drop along two points each.
TEST_F(StopTest, AModeOneLevelBoardsAtThePickupAndCompletesFourTimesAtTheDrop) {
  h.store().set_int("coins", 0);
  open();
  std::vector<Object*> passengers;
  // The pointers are kept because the paths change: boarding moves the group under the bus, where
  // it is found as /Bus/Group.
  for (int k = 0; k < 4; ++k) passengers.push_back(&h.at("/Group/Passenger" + std::to_string(k)));

  enter("/Route/Pickup");
  ASSERT_TRUE(click_door());
  EXPECT_TRUE(registry().is_door_press);
  EXPECT_EQ(door_presses(h.world), 1);
  EXPECT_FALSE(shown("/Canvas/DoorButton"));
  EXPECT_TRUE(shown("/Group"));
  EXPECT_FALSE(shown("/DummyPassengers"));
  EXPECT_TRUE(shown("/Route/Drop")) << "the level's drop stop";

  // Everyone is seated within a second; the last release is 3 s after its seat.
  step(4);
  for (Object* p : passengers) EXPECT_FALSE(p->get_component<PassengerPick>()->walking()) << p->name();
  // All are seated after 1 s, yet the bus stays held; 12 more frames bring the total to 4 s,
  // enough for the last seat plus its 3 s.
  EXPECT_TRUE(body().is_kinematic());
  step(12);
  EXPECT_FALSE(body().is_kinematic());
  EXPECT_EQ(h.at("/Bus/Group").parent(), &bus());
  EXPECT_TRUE(vehicle().engine_running());
  EXPECT_TRUE(shown("/Canvas/ControlBtns"));
  EXPECT_TRUE(buttons_on());
  EXPECT_TRUE(chase_view().enabled());
  EXPECT_FALSE(shown("/PassengerCam"));
  EXPECT_FLOAT_EQ(game().music_volume, 1);

  enter("/Route/Drop");
  expect_at("/Route/Drop/DropPose");
  ASSERT_TRUE(click_door());
  for (Object* p : passengers) {
    // The door button at the drop swaps the active walker on each passenger, from the boarding
    // component to the alighting one.
    EXPECT_FALSE(p->get_component<PassengerPick>()->enabled());
    EXPECT_TRUE(p->get_component<PassengerDrop>()->enabled());
  }
  // The press itself pays nothing. Payment waits for the arrivals, at 1500 for each completion.
  EXPECT_EQ(coins(), 0);
  step(28);
  for (Object* p : passengers) EXPECT_EQ(p->get_component<Animator>()->state(), "Idle") << p->name();
  EXPECT_EQ(coins(), 6000) << "each of the four passengers pays";
  EXPECT_TRUE(shown("/Canvas/LevelCompletePanel"));
  EXPECT_TRUE(shown("/FinishParticles"));
  EXPECT_EQ(Log::error_count(), 0);
}

}  // namespace
}  // namespace br::testing
