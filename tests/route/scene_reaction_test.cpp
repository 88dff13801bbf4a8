// The mid-route scene and the finish: each mode's and level's message and timing, mode 1
// level 7's door scene, the finish of mode 2 and mode 3's per-level finishes.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/route/route_scene.h"
#include "vehicle/dashboard_display.h"

namespace br::testing {
namespace {

// Reports the bus entering the mid-route or finish marker and follows the sequence that starts:
// the bus is held, cameras and covers change, a message may show, and then the bus is released or
// the level completes. Tables hold what differs by mode and level, while the loop bodies check
// what those rows share. The helpers build message paths from entry numbers and compare the bus
// with a pose object in the scene, within a small tolerance.
class SceneReactionTest : public RouteScene {
 protected:
  bool dashboard_on() { return game().object().get_component<DashboardDisplay>()->enabled(); }
  std::string message(int entry) { return "/Canvas/MESSAGES/Message" + std::to_string(entry); }
  void expect_at(const std::string& pose) {
    EXPECT_LT(distance(bus().position(), h.at(pose).position()), 1e-4f) << pose;
    EXPECT_LT(angle_between(bus().rotation(), h.at(pose).rotation()), 0.01f) << pose;
  }
};

constexpr const char* kMid = "/Route/MidScene";
constexpr const char* kBlack = "/Canvas/BlackImage";
constexpr const char* kFinish = "/Route/Finish";

TEST_F(SceneReactionTest, AMidRouteSceneHoldsTheBusForFourSecondsPlusItsMessage) {
  struct Case {
    int mode, level;
    int entry;  // -1: no message
    double seconds;
  };
  // A scene lasts 2 seconds of cover, the message's time and 2 more seconds of cover. In mode 1
  // level 1 the message shows from 2 to 9 and the bus is free at 11. Rows with entry -1 wait 0
  // seconds in the middle and end at 4.
  const Case cases[] = {
      {1, 1, 0, 7},    {1, 4, 6, 12},    {1, 5, 8, 12},   {1, 9, 8, 12}, {1, 10, 14, 12},
      {3, 1, 15, 15},  {3, 5, 18, 7},    {3, 8, -1, 0},   {2, 3, -1, 0}, {1, 12, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " level " + std::to_string(c.level));
    select(c.mode, c.level);
    open();
    const double t = now();
    enter(kMid);
    // The collider goes off but the marker object stays shown to the end, as its Content child is
    // shown during the scene.
    EXPECT_FALSE(h.at(kMid).get_component<BoxCollider>()->enabled());
    EXPECT_TRUE(body().is_kinematic());
    EXPECT_FALSE(shown("/Canvas/ControlBtns"));
    EXPECT_TRUE(shown(kBlack));
    run_until(t, 2 - kStep);
    EXPECT_TRUE(shown(kBlack));
    EXPECT_TRUE(chase_view().enabled());
    EXPECT_FALSE(shown("/Route/MidScene/Content"));
    run_until(t, 2);
    // With no message to wait for, the cover is already up again when this frame ends, so it never
    // looks lifted from here.
    EXPECT_EQ(shown(kBlack), c.entry < 0) << "without a message the cover comes straight back";
    EXPECT_FALSE(chase_view().enabled());
    EXPECT_TRUE(shown("/Route/MidScene/Content"));
    if (c.entry >= 0) {
      EXPECT_TRUE(shown(message(c.entry)));
      // Both ends of the message are tied to the moment the cover lifts, so the 2 seconds before
      // it are added to the row's time.
      run_until(t, 2 + c.seconds - kStep);
      EXPECT_TRUE(shown(message(c.entry)));
      EXPECT_FALSE(shown(kBlack));
      run_until(t, 2 + c.seconds);
      EXPECT_FALSE(shown(message(c.entry)));
    }
    EXPECT_TRUE(shown(kBlack));
    run_until(t, 4 + c.seconds - kStep);
    EXPECT_TRUE(body().is_kinematic());
    EXPECT_TRUE(shown("/Route/MidScene/Content"));
    run_until(t, 4 + c.seconds);
    EXPECT_FALSE(body().is_kinematic());
    EXPECT_FALSE(shown(kBlack));
    EXPECT_FALSE(shown("/Route/MidScene/Content"));
    EXPECT_TRUE(chase_view().enabled());
    EXPECT_TRUE(shown("/Canvas/ControlBtns"));
    EXPECT_TRUE(shown(kMid));
    // Rows without a message must also pass without an error, so they can't get there by a failed
    // array lookup.
    EXPECT_EQ(Log::error_count(), 0);
  }
}

TEST_F(SceneReactionTest, ModeOneLevelSevensSceneOpensTheDoorAtTheMarkersPose) {
  select(1, 7);
  open();
  const double t = now();
  enter(kMid);
  run_until(t, 2);
  EXPECT_TRUE(shown(message(11)));
  // The bus is moved at 2 seconds, when the cover lifts, and not on entry.
  expect_at("/Route/MidScene/MidPose");
  EXPECT_EQ(state("/Bus/Door"), "Open");
  EXPECT_TRUE(shown("/Route/MidScene/Shown"));
  EXPECT_FALSE(shown("/Route/MidScene/Hidden"));
  run_until(t, 7 - kStep);
  EXPECT_TRUE(shown(message(11)));
  run_until(t, 7);
  EXPECT_FALSE(shown(message(11)));
  EXPECT_FALSE(shown("/Route/MidScene/Shown"));
  // Hidden doesn't come back when the message ends. Shown goes off at that point, so both are off
  // for the last 2 seconds.
  EXPECT_FALSE(shown("/Route/MidScene/Hidden"));
  run_until(t, 9 - kStep);
  EXPECT_TRUE(body().is_kinematic());
  run_until(t, 9);
  EXPECT_FALSE(body().is_kinematic());
}

// ---- the finish -------------------------------------------------------------------------------

TEST_F(SceneReactionTest, InModeOneTheFinishDoesNothing) {
  open();
  enter(kFinish);
  EXPECT_EQ(registry().running_sequences(), 0);
  // 10 seconds, longer than the 6.5 and 8.5 second finishes of the other modes, so a late
  // completion would show up.
  step(40);
  EXPECT_FALSE(shown("/FinishCamera"));
  EXPECT_FALSE(shown("/Canvas/LevelCompletePanel"));
  EXPECT_TRUE(shown(kFinish));
}

TEST_F(SceneReactionTest, ModeTwosFinishCompletesAfterSixAndAHalfSecondsBehindTheFinishCamera) {
  select(2, 4);
  // Zeroed so that the reward reads as exactly 1500. The coins also mark the frame in which the
  // level completes.
  h.store().set_int("coins", 0);
  open();
  const double t = now();
  enter(kFinish);
  EXPECT_FALSE(dashboard_on());
  for (const char* c : {"FinishPose", "Child1", "Child2", "Child3"}) EXPECT_FALSE(shown(std::string(kFinish) + "/" + c));
  EXPECT_FALSE(shown("/DriveCamera"));
  EXPECT_TRUE(shown("/FinishCamera"));
  EXPECT_TRUE(shown("/FinishParticles"));
  EXPECT_FALSE(shown("/Canvas/ControlBtns"));
  EXPECT_TRUE(body().is_kinematic());
  run_until(t, 6.5 - kStep);
  EXPECT_EQ(coins(), 0);
  run_until(t, 6.5);
  EXPECT_EQ(coins(), 1500);
  // In mode 2 the finish camera stays on after completion, while in the mode 3 levels below it
  // goes off in that same frame.
  EXPECT_TRUE(shown("/FinishCamera"));
  EXPECT_TRUE(shown(kFinish));
}

TEST_F(SceneReactionTest, ModeThreesFinishesClapPlaceTheBusAndCompleteOnce) {
  struct Case {
    int level;
    int clapping;  // Clapping_DummyPassengers entry, -1 none
    bool hides_child1;
    bool final_message;
  };
  // Levels 1, 3 and 9 each have their own group of clapping bystanders. Level 9 alone keeps Child1
  // and shows no final message, and levels 2 and 10 show the message with nobody clapping.
  const Case cases[] = {{1, 0, true, true}, {3, 1, true, true}, {9, 2, false, false}, {2, -1, false, true}, {10, -1, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    select(3, c.level);
    h.store().set_int("coins", 0);
    open();
    const double t = now();
    enter(kFinish);
    for (int e = 0; e < 3; ++e)
      for (int j = 0; j < 4; ++j) {
        const std::string who = "/Clapping" + std::to_string(e) + "/Bystander" + std::to_string(j);
        // An empty state means no animation was started. With clapping at -1 no group matches, so
        // all twelve bystanders must stay that way.
        EXPECT_EQ(state(who), e == c.clapping ? "Clapping" : "") << who;
      }
    EXPECT_EQ(shown("/Route/Finish/Child1"), !c.hides_child1);
    EXPECT_EQ(shown("/Canvas/MESSAGES/Final_Message"), c.final_message);
    EXPECT_FALSE(dashboard_on());
    EXPECT_FALSE(shown("/DriveCamera"));
    EXPECT_TRUE(shown("/FinishCamera"));
    EXPECT_TRUE(shown("/FinishParticles"));
    EXPECT_TRUE(body().is_kinematic());
    expect_at("/Route/Finish/FinishPose");
    run_until(t, 6.5 - kStep);
    EXPECT_EQ(coins(), 0);
    EXPECT_EQ(shown("/Canvas/MESSAGES/Final_Message"), c.final_message);
    EXPECT_TRUE(shown("/FinishCamera"));
    run_until(t, 6.5);
    EXPECT_EQ(coins(), 1500);
    EXPECT_FALSE(shown("/Canvas/MESSAGES/Final_Message"));
    EXPECT_FALSE(shown("/FinishCamera"));
    // Nearly twice the length of the finish, so a second completion would have raised the coins
    // above 1500.
    run_until(t, 12);
    EXPECT_EQ(coins(), 1500) << "once";
    EXPECT_TRUE(shown(kFinish));
  }
}

TEST_F(SceneReactionTest, ModeThreeLevelEightsFinishRepairsTheBusAndCompletesAfterEightAndAHalf) {
  select(3, 8);
  h.store().set_int("coins", 0);
  open();
  const double t = now();
  enter(kFinish);
  EXPECT_FALSE(dashboard_on());
  EXPECT_TRUE(shown("/FinalCutScene"));
  EXPECT_FALSE(shown("/DriveCamera"));
  EXPECT_FALSE(shown("/Canvas/ControlBtns"));
  EXPECT_TRUE(body().is_kinematic());
  expect_at("/Route/Finish/FinishPose");
  EXPECT_TRUE(shown("/Canvas/MESSAGES/RepairingMsg"));
  EXPECT_TRUE(shown(kBlack));
  // Level 8 plays its own cut scene, so the finish camera used by the other mode 3 finishes must
  // stay off.
  EXPECT_FALSE(shown("/FinishCamera"));
  run_until(t, 2 - kStep);
  EXPECT_TRUE(shown(kBlack));
  run_until(t, 2);
  EXPECT_FALSE(shown(kBlack));
  // The cover lifts at 2 seconds, but the repair message stays up to the end. At 8.5 the message
  // and cut scene go off, the drive camera returns and the reward is paid in one frame.
  run_until(t, 8.5 - kStep);
  EXPECT_TRUE(shown("/Canvas/MESSAGES/RepairingMsg"));
  EXPECT_FALSE(shown("/DriveCamera"));
  EXPECT_EQ(coins(), 0);
  run_until(t, 8.5);
  EXPECT_FALSE(shown("/Canvas/MESSAGES/RepairingMsg"));
  EXPECT_FALSE(shown("/FinalCutScene"));
  EXPECT_TRUE(shown("/DriveCamera"));
  EXPECT_EQ(coins(), 1500);
}

}  // namespace
}  // namespace br::testing
