// The route-marker reactions of messages, hints, effects and hazards, and mode 2's barrier
// hits: what each tag shows and hides, each wait one frame before and at its end, markers
// firing once per level load, and sequences that run side by side or end with a pause.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/require.h"
#include "tests/route/route_scene.h"
#include "vehicle/dashboard_display.h"

namespace br::testing {
namespace {

// Opens the fixture scene, reports a marker entry or a barrier hit for the bus, and reads back
// which objects are shown. Waits are checked by running game time to one frame before the due
// moment and then onto it. One test moves the bus through the markers instead, so that the physics
// step itself finds the overlaps. BarrierTest below reuses these helpers with a shorter frame.
class MarkerTest : public RouteScene {
 protected:
  bool dashboard_on() { return game().object().get_component<DashboardDisplay>()->enabled(); }
  int copies(const std::string& name) {
    int n = 0;
    // The comparison gives 0 or 1, so n grows by one for each matching root. Children aren't
    // searched.
    for (const auto& r : h.world.roots()) n += r->name() == name;
    return n;
  }
  void set_shown(const std::string& path, bool on) { h.at(path).set_active(on); }
};

constexpr const char* kTurnLeft = "/Canvas/MESSAGES/TurnLeft";
constexpr const char* kTurnRight = "/Canvas/MESSAGES/TurnRight";
constexpr const char* kVeryGood = "/Canvas/MESSAGES/VerGood_Message";

// ---- messages and hints -----------------------------------------------------------------------

TEST_F(MarkerTest, TurnHintsShowAndHideAndTheirMarkersHideThemselves) {
  struct Case {
    const char* marker;
    bool before[3];  // TurnLeft, TurnRight, VerGood_Message
    bool after[3];
  };
  // Flags start opposite to the expected result wherever the marker should change them, so a
  // marker that does nothing fails. The one flag left as it was is TurnRight in the last row:
  // TurnLeftOff doesn't clear it.
  const Case cases[] = {
      {"/Route/TurnRight", {true, false, true}, {false, true, false}},
      {"/Route/TurnRightOff", {true, true, true}, {false, false, false}},
      {"/Route/TurnLeft", {false, true, true}, {true, false, false}},
      {"/Route/TurnLeftOff", {true, true, true}, {false, true, false}},
  };
  const char* hints[] = {kTurnLeft, kTurnRight, kVeryGood};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    // A new load for each row, so hints and markers hidden by the row before are back as authored.
    open();
    for (int i = 0; i < 3; ++i) set_shown(hints[i], c.before[i]);
    enter(c.marker);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(shown(hints[i]), c.after[i]) << hints[i];
    EXPECT_FALSE(shown(c.marker));
    // 40 frames of 0.25 make 10 seconds, long enough to show that no timed hide follows.
    step(40);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(shown(hints[i]), c.after[i]) << hints[i] << " later";
  }
}

TEST_F(MarkerTest, TimedMessagesShowForTheirSecondsThenHide) {
  struct Case {
    const char* marker;
    const char* message;
    double seconds;
    bool clears_hints;
  };
  const Case cases[] = {
      {"/Route/Mode3Off", kVeryGood, 5, true},
      {"/Route/Again", "/Canvas/MESSAGES/AgainPick", 2, false},
      {"/Route/SeatBelt", "/Canvas/MESSAGES/SeatBelt", 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    open();
    // Both hints are put up first, so a marker that clears them and one that leaves them alone
    // give different results.
    set_shown(kTurnLeft, true);
    set_shown(kTurnRight, true);
    const double t = now();
    enter(c.marker);
    EXPECT_FALSE(shown(c.marker));
    EXPECT_TRUE(shown(c.message));
    EXPECT_EQ(shown(kTurnLeft), !c.clears_hints);
    EXPECT_EQ(shown(kTurnRight), !c.clears_hints);
    // For SeatBelt this stops at 3.75 seconds with the message still up, and the next call runs
    // the one frame to 4.
    run_until(t, c.seconds - kStep);
    EXPECT_TRUE(shown(c.message)) << "one frame before the wait ends";
    run_until(t, c.seconds);
    EXPECT_FALSE(shown(c.message));
  }
}

TEST_F(MarkerTest, RainStartsWithThunderAndThundersAgainSixSecondsLater) {
  open();
  const double t = now();
  enter("/Route/RainMarker");
  EXPECT_TRUE(shown("/Rain"));
  EXPECT_EQ(plays("/ThunderMusic"), 1);
  // At 5.75 seconds the count is still 1. The frame that reaches 6 brings it to 2, and the rain
  // goes on.
  run_until(t, 6 - kStep);
  EXPECT_EQ(plays("/ThunderMusic"), 1);
  run_until(t, 6);
  EXPECT_EQ(plays("/ThunderMusic"), 2);
  EXPECT_TRUE(shown("/Rain"));
}

TEST_F(MarkerTest, EffectsAreCopiedAboveTheVehicleWithoutRotationAndStay) {
  struct Case {
    const char* marker;
    const char* effect;
    float height;
  };
  for (const Case& c : {Case{"/Route/CheckPoint", "CheckPointEffect", 3.5f}, Case{"/Route/Heart", "CoinParticles", 2}}) {
    SCOPED_TRACE(c.marker);
    open();
    // Kinematic, so that physics doesn't move the bus from the pose set next, which the exact
    // position check relies on.
    body().set_kinematic(true);
    bus().set_position({7, 0.8f, 3});
    // The bus is turned 60 degrees so that a copy taking over its rotation would fail the check
    // against the identity.
    bus().set_rotation(Quat::euler({0, 60, 0}));
    enter(c.marker);
    EXPECT_FALSE(shown(c.marker));
    ASSERT_EQ(copies(c.effect), 1);
    const Object& copy = h.at(std::string("/") + c.effect);
    // With the bus at height 0.8, the check point effect belongs at 4.3 and the heart's at 2.8.
    EXPECT_EQ(copy.position(), (Vec3{7, 0.8f + c.height, 3})) << "above the vehicle, not at the marker";
    EXPECT_EQ(copy.rotation(), Quat{});
    // 240 frames are 60 seconds of game time.
    step(240);
    EXPECT_EQ(copies(c.effect), 1) << "never removed";
  }
}

TEST_F(MarkerTest, AFailMessageMarkerStaysButStopsReactingAndTheLevelGoesOn) {
  open();
  for (const char* p : {kTurnLeft, kTurnRight, kVeryGood}) set_shown(p, true);
  enter("/Route/FailMarker");
  EXPECT_TRUE(shown("/Canvas/MESSAGES/FailMessage"));
  for (const char* p : {kTurnLeft, kTurnRight, kVeryGood}) EXPECT_FALSE(shown(p)) << p;
  EXPECT_TRUE(shown("/Route/FailMarker"));
  // Only the collider goes off while the object stays shown. A marker that hid itself would fail
  // the line above.
  EXPECT_FALSE(h.at("/Route/FailMarker").get_component<BoxCollider>()->enabled());
  // Five seconds pass without the fail panel, so this marker only shows a message, unlike the
  // hurdle marker below.
  step(20);
  EXPECT_FALSE(shown("/Canvas/LevelFailPanel"));
}

TEST_F(MarkerTest, AnArrowBlinksOffForThreeSecondsOnEveryEntry) {
  open();
  // The second entry comes after the first blink has ended. It works because only the child sign
  // is hidden, while the arrow and its collider stay active.
  for (int entry = 0; entry < 2; ++entry) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    const double t = now();
    enter("/Route/Arrow");
    EXPECT_TRUE(shown("/Route/Arrow"));
    EXPECT_FALSE(shown("/Route/Arrow/ArrowSign"));
    run_until(t, 3 - kStep);
    EXPECT_FALSE(shown("/Route/Arrow/ArrowSign"));
    run_until(t, 3);
    EXPECT_TRUE(shown("/Route/Arrow/ArrowSign"));
  }
}

TEST_F(MarkerTest, DoorLasersGoOffOnlyInModeTwoLevelsThreeAndSix) {
  struct Case {
    int mode, level;
    bool marker, laser0, laser1;  // still shown afterwards
  };
  // Level 3 switches off laser 0 and level 6 laser 1, and the marker hides along with them. The
  // other rows change one condition at a time: another level in mode 2, then levels 3 and 6 in
  // other modes.
  const Case cases[] = {
      {2, 3, false, false, true}, {2, 6, false, true, false}, {2, 4, true, true, true},
      {1, 3, true, true, true},   {3, 6, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " level " + std::to_string(c.level));
    select(c.mode, c.level);
    open();
    enter("/Route/DoorLaser");
    EXPECT_EQ(shown("/Route/DoorLaser"), c.marker);
    EXPECT_EQ(shown("/DoorLaser0"), c.laser0);
    EXPECT_EQ(shown("/DoorLaser1"), c.laser1);
  }
}

TEST_F(MarkerTest, OtherTagsCauseNothing) {
  open();
  enter("/Route/Road");
  EXPECT_EQ(registry().running_sequences(), 0);
  EXPECT_TRUE(shown("/Route/Road"));
  EXPECT_EQ(Log::error_count(), 0);
}

// ---- side by side, pause, once per load -------------------------------------------------------

TEST_F(MarkerTest, TwoSequencesOnOneObjectRunSideBySideAndTheLaterWriteWins) {
  open();
  // The first sequence starts at 0 and hides the message at 2. The second starts at 1 and is due
  // at 3. They share one message object, so the hide at 2 also cuts short the second showing, and
  // the second sequence then ends without a visible change.
  const double t = now();
  enter("/Route/Again");
  run_until(t, 1);
  enter("/Route/Again2");  // shows AgainPick again, due to hide it at 3 s
  run_until(t, 2 - kStep);
  EXPECT_TRUE(shown("/Canvas/MESSAGES/AgainPick"));
  run_until(t, 2);
  EXPECT_FALSE(shown("/Canvas/MESSAGES/AgainPick")) << "the first sequence hides it early";
  EXPECT_EQ(registry().running_sequences(), 1);
  run_until(t, 3);
  EXPECT_EQ(registry().running_sequences(), 0);
}

TEST_F(MarkerTest, PausingDeactivatesTheVehicleAndEndsItsWaitingReactions) {
  open();
  enter("/Route/Again");
  game().pause();
  // Read straight after pause() with no frame in between, so the waits must end within the call
  // itself and not at the next update.
  EXPECT_EQ(registry().running_sequences(), 0);
  step(12);
  game().resume();
  step(4);
  EXPECT_TRUE(shown("/Canvas/MESSAGES/AgainPick")) << "nobody is left to hide it";
}

TEST_F(MarkerTest, MarkersThatHideThemselvesFireOncePerLevelLoadWhenDrivenThrough) {
  open();
  body().set_kinematic(true);
  // Places the bus one unit below the marker's position and runs two frames for the physics step
  // to find the overlap, then parks it at z -20 for two more. Without that retreat the bus would
  // still be inside, and a second pass wouldn't count as a new entry.
  auto drive_through = [&](const std::string& marker) {
    bus().set_position(h.at(marker).position() + Vec3{0, -1, 0});
    step(2);
    bus().set_position({0, 0.8f, -20});
    step(2);
  };
  drive_through("/Route/TurnRight");
  EXPECT_TRUE(shown(kTurnRight));
  EXPECT_FALSE(shown("/Route/TurnRight"));
  // Cleared by hand, so a hint shown after the second pass could only come from the marker firing
  // again.
  set_shown(kTurnRight, false);
  drive_through("/Route/TurnRight");
  EXPECT_FALSE(shown(kTurnRight)) << "a hidden marker does not fire again";

  drive_through("/Route/Arrow");
  EXPECT_FALSE(shown("/Route/Arrow/ArrowSign"));
  // 12 frames of 0.25 cover the arrow's 3 seconds, so the sign is back before the second pass and
  // its hiding can be seen.
  step(12);
  ASSERT_TRUE(shown("/Route/Arrow/ArrowSign"));
  drive_through("/Route/Arrow");
  EXPECT_FALSE(shown("/Route/Arrow/ArrowSign")) << "an arrow fires on every pass";

  game().restart();
  step(2);
  EXPECT_TRUE(shown("/Route/TurnRight")) << "the next load starts as authored";
  // The reload brings back the bus as authored, so it has to be made kinematic again before it is
  // moved by hand.
  body().set_kinematic(true);
  drive_through("/Route/TurnRight");
  EXPECT_TRUE(shown(kTurnRight));
}

// ---- hazards ----------------------------------------------------------------------------------

TEST_F(MarkerTest, AHurdleMarkerHoldsTheVehicleAtOnceAndFailsTheLevelTwoAndAHalfSecondsLater) {
  open();
  const double t = now();
  enter("/Route/HurdleMarker");
  // No frame has run since the entry, so the dashboard, the controls and the body must be switched
  // within the trigger report.
  EXPECT_FALSE(dashboard_on());
  EXPECT_FALSE(shown("/Canvas/ControlBtns"));
  EXPECT_TRUE(body().is_kinematic());
  run_until(t, 2.5 - kStep);
  EXPECT_FALSE(shown("/Canvas/LevelFailPanel"));
  run_until(t, 2.5);
  EXPECT_TRUE(shown("/Canvas/LevelFailPanel"));
  EXPECT_TRUE(shown("/Route/HurdleMarker"));
}

TEST_F(MarkerTest, AnAccidentWrecksTheBusHoldsItAfterTwoSecondsAndCompletesAfterSeven) {
  // Set before the scene opens, so the reward can be checked as exactly 1500.
  h.store().set_int("coins", 0);
  open();
  const Vec3 where = bus().position();
  const double t = now();
  enter("/Route/Accident");
  EXPECT_FALSE(shown("/Bus/BusCOM"));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(shown("/Bus/WheelModel" + std::to_string(i)));
  // Wheel model 3 is left shown on purpose: the wreck hides only models 0 to 2.
  EXPECT_TRUE(shown("/Bus/WheelModel3"));
  EXPECT_TRUE(shown("/AccidentSmoke"));
  EXPECT_TRUE(shown("/Canvas/MESSAGES/AccidentMsg"));
  EXPECT_FALSE(dashboard_on());
  EXPECT_FALSE(shown("/Canvas/ControlBtns"));
  EXPECT_LT(angle_between(bus().rotation(), h.at("/Route/Accident/AccidentPose").rotation()), 0.01f);
  // Exact equality holds because no frame runs between reading the position and this check.
  EXPECT_EQ(bus().position(), where) << "the rotation only";
  // The bus isn't held yet. It stays under physics until 2 seconds after the entry, and the level
  // completes 5 seconds after that.
  EXPECT_FALSE(body().is_kinematic());

  run_until(t, 2 - kStep);
  EXPECT_FALSE(body().is_kinematic());
  run_until(t, 2);
  EXPECT_TRUE(body().is_kinematic());
  run_until(t, 7 - kStep);
  EXPECT_EQ(coins(), 0);
  run_until(t, 7);
  EXPECT_EQ(coins(), 1500);
  EXPECT_TRUE(shown("/Canvas/LevelCompletePanel"));
  EXPECT_TRUE(shown("/Route/Accident"));
}

// ---- barrier hits -------------------------------------------------------------------------------

class BarrierTest : public MarkerTest {
 protected:
  // The 2.2 second wait isn't a multiple of 0.25, so these tests use frames of 0.1. Tenths don't
  // add up exactly in floating point, and the small slack in run_until() keeps a rounding error
  // from costing an extra frame.
  static constexpr double kTenth = 0.1;
  void tenths_until(double from, double seconds) { run_until(from, seconds, kTenth); }
};

TEST_F(BarrierTest, ModeTwosThirdHitHidesTheControlsAfterOneSecondAndFailsAfterTwoPointTwo) {
  select(2, 1);
  open(kTenth);
  ASSERT_EQ(hits_left(), 3);
  // The first two hits leave 2 and then 1. Each is given 3 seconds, longer than the 2.2 a failure
  // takes, to show that nothing follows while hits are left.
  for (int expected : {2, 1}) {
    const double t = now();
    hit("/Route/Barrier");
    EXPECT_EQ(hits_left(), expected);
    tenths_until(t, 3);
    EXPECT_TRUE(shown("/Canvas/ControlBtns"));
    EXPECT_FALSE(shown("/FinishCamera"));
    EXPECT_FALSE(shown("/Canvas/LevelFailPanel"));
  }
  // With the counter at 0, the finish camera replaces the controls at 1 second, and the panel
  // follows 1.2 seconds later.
  const double t = now();
  hit("/Route/Barrier");
  EXPECT_EQ(hits_left(), 0);
  tenths_until(t, 0.9);
  EXPECT_TRUE(shown("/Canvas/ControlBtns"));
  tenths_until(t, 1);
  EXPECT_FALSE(shown("/Canvas/ControlBtns"));
  EXPECT_TRUE(shown("/FinishCamera"));
  tenths_until(t, 2.1);
  EXPECT_FALSE(shown("/Canvas/LevelFailPanel"));
  tenths_until(t, 2.2);
  EXPECT_TRUE(shown("/Canvas/LevelFailPanel"));
}

TEST_F(BarrierTest, TwoQuickHitsBothSeeTheCounterAfterTheSecondAndEachFails) {
  select(2, 1);
  open(kTenth);
  // Starting from 2, the hit at 0 leaves 1 and the hit at 0.5 leaves 0. The first hit's sequence
  // reads the shared counter later, not the value it left itself, so it fails the level too.
  require_instance<LevelTimer>(h.world).hit_counter = 2;
  const double t = now();
  hit("/Route/Barrier");
  tenths_until(t, 0.5);
  hit("/Route/Barrier");
  EXPECT_EQ(hits_left(), 0);
  tenths_until(t, 2.2);
  EXPECT_TRUE(shown("/Canvas/LevelFailPanel")) << "the first hit's check already sees 0";
  // Hidden by hand to make the second failure visible. It is due at 0.5 + 2.2 = 2.7 seconds.
  h.at("/Canvas/LevelFailPanel").set_active(false);
  tenths_until(t, 2.6);
  EXPECT_FALSE(shown("/Canvas/LevelFailPanel"));
  tenths_until(t, 2.7);
  EXPECT_TRUE(shown("/Canvas/LevelFailPanel")) << "and the second fails the level again";

  // The counter is not bounded below.
  h.at("/Canvas/LevelFailPanel").set_active(false);
  const double t2 = now();
  hit("/Route/Barrier");
  // The level still fails at -1, so the check must accept values below zero and not just 0.
  EXPECT_EQ(hits_left(), -1);
  tenths_until(t2, 2.2);
  EXPECT_TRUE(shown("/Canvas/LevelFailPanel"));
}

TEST_F(BarrierTest, HitsOutsideModeTwoOrOnOtherObjectsChangeNothing) {
  struct Case {
    int mode;
    const char* what;
  };
  // The first two rows keep the barrier and change the mode. The last keeps mode 2 and hits
  // something that isn't a barrier.
  for (const Case& c : {Case{1, "/Route/Barrier"}, Case{3, "/Route/Barrier"}, Case{2, "/Stranger"}}) {
    SCOPED_TRACE(std::string("mode ") + std::to_string(c.mode) + " " + c.what);
    select(c.mode, 1);
    open(kTenth);
    hit(c.what);
    tenths_until(now(), 3);
    EXPECT_EQ(hits_left(), 3);
    EXPECT_FALSE(shown("/FinishCamera"));
    EXPECT_FALSE(shown("/Canvas/LevelFailPanel"));
  }
}

}  // namespace
}  // namespace br::testing
