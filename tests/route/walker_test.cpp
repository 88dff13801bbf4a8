// The passenger walkers: walking in game time, one-point paths, corner cutting, the
// repeated arrival of a seat next to the last point, the boarding walker's release and
// hand-back of the controls per mode and level, and the alighting walker's completion.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/route/passenger_walker.h"
#include "tests/route/route_scene.h"
#include "vehicle/dashboard_display.h"
#include "vehicle/on_screen_buttons.h"

namespace br::testing {
namespace {

// Checks the boarding and alighting walkers frame by frame on passengers described in a JSON
// fixture. Tests that need another route first edit that document through add_point() and
// walker_of(); open() comes after that, and only then are objects fetched and set walking with
// board_passenger() or switch_to_alighting(). step() advances whole frames of 0.25 s, so a speed
// of 4 gives 1 unit a frame and arrivals can be counted in frames. Boarding is followed past the
// seat to the release of the vehicle, alighting to the payment.
class WalkerTest : public RouteScene {
 protected:
  // Looks the passenger up from the scene root, so call it before the release, which moves the
  // group to /Bus/GroupA; a reference taken earlier stays usable.
  Object& passenger(int k, const std::string& group = "GroupA") { return h.at("/" + group + "/Passenger" + std::to_string(k)); }
  PassengerPick& pick(Object& p) { return *p.get_component<PassengerPick>(); }
  PassengerDrop& drop(Object& p) { return *p.get_component<PassengerDrop>(); }

  // The id doubles as the name, so a walker's points list and a lookup under /Paths use the same
  // word. Only the document is edited, so this belongs before open().
  void add_point(const std::string& id, Vec3 p) {
    fixture_object(doc, "paths")["children"].push_back({{"id", id}, {"name", id}, {"position", {p.x, p.y, p.z}}});
  }
  // Returns a reference into the document, so assigning to its keys changes the walker that the
  // next open() sets up.
  json& walker_of(const std::string& passenger_id, const std::string& type) {
    return fixture_component(doc, passenger_id, type);
  }

  // What a "Pickup" stop leaves behind: vehicle held, engine off, controls hidden and off,
  // stop camera on, chase view off, music silent.
  void stand_at_stop() {
    body().set_kinematic(true);
    vehicle().stop_engine();
    game().control_disable();
    registry().passenger_cam->set_active(true);
    chase_view().set_enabled(false);
    game().music_volume = 0;
  }
};

// ---- walking ----------------------------------------------------------------------------------

TEST_F(WalkerTest, AOnePointPathWalksStraightToItAndSeatsThePassenger) {
  open();
  Object& p = passenger(0);
  const Vec3 start = p.position();
  const Vec3 door = h.at("/Paths/BoardDoor").position();
  board_passenger(p);

  step(1);  // start and the first step: 1 unit at 4 units per second
  EXPECT_EQ(state("/GroupA/Passenger0"), "Walk");
  EXPECT_TRUE(pick(p).walking());
  EXPECT_EQ(pick(p).destination_point().get(), &h.at("/Paths/BoardDoor"));
  EXPECT_NEAR(distance(start, p.position()), 1.0f, 1e-4f);
  EXPECT_NEAR(dot(p.forward(), (door - p.position()).normalized()), 1.0f, 1e-4f) << "faces the point it walks to";

  step(1);
  // Arrival counts from 0.2 units, so the passenger must still be farther off than that for a
  // third frame of walking.
  EXPECT_GT(distance(p.position(), door), 0.2f);
  EXPECT_TRUE(pick(p).walking());
  step(1);  // lands on the door point, the last one
  const Object& seat = h.at("/Bus/Seat0");
  EXPECT_FALSE(pick(p).walking());
  // The only point is also the last, so the index stays 0. The passenger is then moved from the
  // door onto the seat and takes over its rotation.
  EXPECT_EQ(pick(p).point_index(), 0);
  EXPECT_NEAR(distance(p.position(), seat.position()), 0.0f, 1e-5f);
  EXPECT_LT(angle_between(p.rotation(), seat.rotation()), 0.01f);
  EXPECT_EQ(state("/GroupA/Passenger0"), "Sit");
}

TEST_F(WalkerTest, SpeedIsUnitsPerSecondOfGameTime) {
  struct Case {
    float scale;
    float moved;  // in one frame of 0.25 s
  };
  for (const Case& c : {Case{1, 1.0f}, Case{0.5f, 0.5f}, Case{0, 0}}) {
    SCOPED_TRACE("time scale " + std::to_string(c.scale));
    open();
    // The distance matters: two steps of 1 unit still leave 0.8, so no arrival cuts the measured
    // step short.
    Object& p = passenger(3);  // 2.8 units from the door
    board_passenger(p);
    // One frame at normal scale gets the walk under way. The measured frame then covers 4 * 0.25 *
    // scale units: 1, 0.5 or 0.
    step(1);
    const Vec3 before = p.position();
    h.world.time().scale = c.scale;
    step(1);
    EXPECT_NEAR(distance(before, p.position()), c.moved, 1e-4f);
  }
}

TEST_F(WalkerTest, TheWalkerTurnsWithinPointTwoOfACornerAndSoCutsIt) {
  // 0.95 units a frame from (4,0,1): 1.95, then 2.9, 0.1 short of the corner at z = 3.
  add_point("cornerA", {4, 0, 3});
  add_point("cornerB", {6, 0, 3});
  json& walker = walker_of("groupAP0", "PassengerPick");
  walker["points"] = {"cornerA", "cornerB"};
  // 3.8 units per second times 0.25 s gives the 0.95 units a frame.
  walker["speed"] = 3.8;
  open();
  Object& p = passenger(0);
  board_passenger(p);

  step(1);
  EXPECT_EQ(pick(p).point_index(), 0);
  step(1);
  EXPECT_NEAR(p.position().z, 2.9f, 1e-4f);
  EXPECT_EQ(pick(p).point_index(), 1) << "0.1 from the corner counts as reached";
  EXPECT_EQ(pick(p).destination_point().get(), &h.at("/Paths/cornerB"));
  // From (4, 0, 2.9) towards (6, 0, 3) a step of 0.95 ends near x = 4.95, z = 2.95, so z stays
  // below the corner's 3.
  step(1);
  EXPECT_GT(p.position().x, 4.0f) << "heads for the next point from where it turned";
  EXPECT_LT(p.position().z, 3.0f) << "never stood on the corner";
}

TEST_F(WalkerTest, ASeatNextToTheLastPointRepeatsTheArrivalEveryFrame) {
  add_point("nearDoor", {2.1f, 0, 2});
  // Puts the seat within the arrival distance of the door point. Once seated, the passenger is
  // still near its last point, so each later frame finds it arrived again.
  walker_of("groupAP0", "PassengerPick")["Passenger_Point"] = "nearDoor";
  open();
  Object& p = passenger(0);
  board_passenger(p);
  step(3);  // arrives in the third frame
  ASSERT_FALSE(pick(p).walking());
  const int plays = p.get_component<Animator>()->play_count();
  const int sequences = pick(p).running_sequences();
  EXPECT_EQ(sequences, 1);

  // Four frames are 1 s, less than the 3 s a closing sequence takes to free the vehicle, so none
  // has ended and the count grows by exactly one a frame.
  step(4);
  EXPECT_EQ(p.get_component<Animator>()->play_count(), plays + 4) << "\"Sit\" starts again each frame";
  EXPECT_EQ(pick(p).running_sequences(), sequences + 4) << "and so does another closing sequence";
}

// ---- boarding ---------------------------------------------------------------------------------

TEST_F(WalkerTest, BoardingReleasesTheVehicleThreeSecondsAfterTheSeatAndPerModeGivesControlsOrTheEngineButtonBack) {
  struct Case {
    int mode, level;
    bool controls;
  };
  // Mode 1 gives the controls back at each level tried here. In mode 3 levels 5, 6, 7 and 10 do
  // so, the same ones at which a pickup shows a further stop or drop marker, while 1, 4 and 8
  // bring back the engine button, as does the mode 2 case.
  const Case cases[] = {
      {1, 1, true},  {1, 9, true},  {2, 3, false}, {3, 1, false}, {3, 4, false}, {3, 5, true},
      {3, 6, true},  {3, 7, true},  {3, 8, false}, {3, 10, true}, {1, 12, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " level " + std::to_string(c.level));
    select(c.mode, c.level);
    open();
    stand_at_stop();
    h.at("/Canvas/EngineButton").set_active(false);  // the player started the engine before the stop
    Object& p = passenger(0);
    board_passenger(p);
    step(3);
    ASSERT_FALSE(pick(p).walking());
    // Sampled right after the frame in which the passenger sat down, so the 2 s and 3 s below
    // count from the seat.
    const double seated = now();
    h.world.time().scale = 0.5f;

    // At half scale a frame is worth 0.125 s of game time, so the last frame before 2 s lies half
    // a kStep earlier. Once the scale is back at 1, the check before 3 s uses a full kStep.
    run_until(seated, 2 - kStep * 0.5);
    EXPECT_EQ(h.world.time().scale, 0.5f);
    run_until(seated, 2);
    EXPECT_EQ(h.world.time().scale, 1.0f) << "time runs normally again 2 s after the seat";

    run_until(seated, 3 - kStep);
    EXPECT_TRUE(body().is_kinematic());
    EXPECT_EQ(h.at("/GroupA").parent(), nullptr);
    run_until(seated, 3);
    EXPECT_FALSE(body().is_kinematic());
    EXPECT_EQ(h.at("/Bus/GroupA").parent(), &bus()) << "the group rides with the vehicle";
    EXPECT_FLOAT_EQ(game().music_volume, 1.0f);
    // One flag decides the whole set: either controls, chase view and engine return together, or
    // the stop camera stays on and the engine button is offered.
    EXPECT_EQ(shown("/Canvas/ControlBtns"), c.controls);
    EXPECT_EQ(game().object().get_component<OnScreenButtons>()->enabled(), c.controls);
    EXPECT_EQ(game().object().get_component<DashboardDisplay>()->enabled(), c.controls);
    EXPECT_EQ(shown("/PassengerCam"), !c.controls);
    EXPECT_EQ(chase_view().enabled(), c.controls);
    EXPECT_EQ(vehicle().engine_running(), c.controls);
    EXPECT_EQ(shown("/Canvas/EngineButton"), !c.controls) << "the engine button comes back only where the engine stays off";
    EXPECT_EQ(Log::error_count(), 0);
  }
}

// ---- alighting --------------------------------------------------------------------------------

class AlightingTest : public WalkerTest {
 protected:
  // Passenger k of GroupA stands k + 1 units from the way out: it arrives in frame k + 1.
  void SetUp() override {
    // The base fixture comes first because it provides the document edited here; the edits are in
    // place before a test calls open().
    WalkerTest::SetUp();
    add_point("out", {4, 0, 0});
    for (int k = 0; k < 4; ++k) walker_of("groupAP" + std::to_string(k), "PassengerDrop")["points"] = {"out"};
  }
};

TEST_F(AlightingTest, AnArrivalShowsTheFinishAndCompletesTheLevelAFrameLater) {
  struct Case {
    int level;
    bool music;
  };
  for (const Case& c : {Case{1, true}, Case{2, false}, Case{6, false}, Case{7, true}}) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    select(1, c.level);
    h.store().set_int("coins", 0);
    open();
    // The music object starts in the opposite state, so the arrival has to switch it: on for
    // levels 1 and 7, off for 2 and 6.
    game().music->object().set_active(!c.music);
    registry().passenger_cam->set_active(true);
    Object& p = passenger(0);
    switch_to_alighting(p);
    EXPECT_FALSE(pick(p).enabled());
    h.world.time().scale = 0.5f;
    // With 1 unit to go, the first half-speed step leaves 0.5, more than the 0.2 that counts as
    // arrival.
    step(2);  // 0.5 units a frame now: arrives in the second
    ASSERT_FALSE(drop(p).walking());
    EXPECT_EQ(state("/GroupA/Passenger0"), "Idle");
    EXPECT_EQ(game().music->object().active_self(), c.music);
    EXPECT_TRUE(shown("/FinishParticles"));
    EXPECT_FALSE(shown("/PassengerCam"));
    EXPECT_EQ(coins(), 0);

    step(1);
    EXPECT_EQ(coins(), 1500);
    EXPECT_TRUE(shown("/Canvas/LevelCompletePanel"));
    EXPECT_EQ(h.world.time().scale, 1.0f);
    EXPECT_FALSE(drop(p).enabled()) << "the alighting walker switches itself off";
  }
}

TEST_F(AlightingTest, FourAlightingPassengersCompleteTheLevelFourTimes) {
  h.store().set_int("coins", 0);
  open();
  for (int k = 0; k < 4; ++k) switch_to_alighting(passenger(k));
  // After frame k, passenger k - 1 has arrived but only those before it have been paid for, so the
  // coins read 0, 1500, 3000 and 4500.
  for (int k = 1; k <= 4; ++k) {
    step(1);
    EXPECT_EQ(coins(), 1500 * (k - 1)) << "passenger " << k - 1 << " has just arrived";
  }
  step(1);
  EXPECT_EQ(coins(), 6000);
  // Further frames add nothing, since an alighting walker disables itself once it has completed
  // the level.
  step(4);
  EXPECT_EQ(coins(), 6000);
}

}  // namespace
}  // namespace br::testing
