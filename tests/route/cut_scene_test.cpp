// The opening scenes: mode 1's frame and per-level lengths, mode 3's per-level scenes with
// their lengths, sets and engine button, the boarding and attached-bus scenes, mode 2 and
// levels without a scene, and a pause with time scale 0 holding a scene.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/physics/wheel_collider.h"
#include "game/route/opening_scenes.h"
#include "game/route/passenger_walker.h"
#include "tests/route/route_scene.h"

namespace br::testing {
namespace {

// Plays a route's opening scene in a test world and samples what is on screen at exact moments. A
// test picks a mode and level, rebuilds the fixture when it goes through several cases, and calls
// open_scenes, which adds the scene's json, opens the world and notes the start in t0. From then
// on at_time advances to a moment counted from t0: its argument is a point on the timeline, not a
// duration, so calls have to come in rising order. A change is usually pinned from both sides, by
// one check a kStep before it and one at it.
class CutSceneTest : public RouteScene {
 protected:
  // The scene starts with the first frame; `t0` is then.
  void open_scenes() {
    add("cut_scene.json");
    open();
    t0 = now();
  }
  void at_time(double seconds) { run_until(t0, seconds); }
  bool panel() { return shown("/Canvas/ObjectivePanel"); }
  std::string message(int entry) { return "/Canvas/MESSAGES/Message" + std::to_string(entry); }

  double t0 = 0;
};

constexpr const char* kBlack = "/Canvas/BlackImage";
constexpr const char* kSet0 = "/CutScenes/Set0";
constexpr const char* kSet1 = "/CutScenes/Set1";

// The steps after the scene are fixed: black image on at 1 + length, set 0 off and chase view back
// at 2 + length, black image off and panel open at 3 + length. Level 2, with length 13, thus goes
// black at 14 s, has its view back at 15 s and opens the panel at 16 s.
TEST_F(CutSceneTest, ModeOneOpensTheObjectivePanelItsSceneLengthPlusThreeSecondsAfterStart) {
  struct Case {
    int level;
    int message;  // -1: none
    double length;
    float far_clip;
  };
  const Case cases[] = {
      {1, -1, 15, 1000}, {2, 1, 13, 1000}, {3, 3, 13, 1000}, {4, 5, 8, 1000},  {5, 7, 13, 200},
      {6, 9, 18, 1000},  {7, 5, 8, 1000},  {8, 12, 12, 1000}, {9, -1, 6, 1000}, {10, -1, 6, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    select(1, c.level);
    fresh_fixture();
    open_scenes();
    at_time(1 - kStep);
    EXPECT_TRUE(chase_view().enabled());
    at_time(1);
    EXPECT_FALSE(chase_view().enabled());
    if (c.message >= 0) {
      EXPECT_TRUE(shown(message(c.message)));
    }
    at_time(1 + c.length - kStep);
    if (c.message >= 0) {
      EXPECT_TRUE(shown(message(c.message)));
    }
    EXPECT_FALSE(shown(kBlack));
    at_time(1 + c.length);
    if (c.message >= 0) {
      EXPECT_FALSE(shown(message(c.message)));
    }
    EXPECT_TRUE(shown(kBlack));
    // The set and the camera change only after a full second of black, so the switch happens
    // behind the image; it stays for one more second.
    at_time(2 + c.length - kStep);
    EXPECT_TRUE(shown(kSet0));
    EXPECT_FALSE(chase_view().enabled());
    at_time(2 + c.length);
    EXPECT_FALSE(shown(kSet0));
    EXPECT_TRUE(chase_view().enabled());
    EXPECT_EQ(chase_view().far_clip, c.far_clip);
    at_time(3 + c.length - kStep);
    EXPECT_TRUE(shown(kBlack));
    EXPECT_FALSE(panel());
    at_time(3 + c.length);
    EXPECT_FALSE(shown(kBlack));
    EXPECT_TRUE(panel());
    // With message -1 the inequality holds for all 21 entries, so levels 1, 9 and 10 are checked
    // to show no message at all.
    for (int m = 0; m < 21; ++m)
      if (m != c.message) {
        EXPECT_FALSE(shown(message(m))) << "no other message, entry " << m;
      }
  }
}

// Level 12 keeps its chase view at 1 s, the moment at which a scene would have turned it off. The
// panel then comes at a fixed 2 s, with no scene length in the sum.
TEST_F(CutSceneTest, ModeOneBeyondLevelTenSkipsTheSceneAndOpensThePanelAfterTwoSeconds) {
  select(1, 12);
  open_scenes();
  at_time(1);
  EXPECT_TRUE(chase_view().enabled());
  EXPECT_TRUE(shown(kSet0));
  at_time(2 - kStep);
  EXPECT_FALSE(panel());
  at_time(2);
  EXPECT_TRUE(panel());
}

// Unlike mode 1 there are no black seconds after the scene: at 1 + length the panel is open, the
// chase view is back and both sets are gone. Level 3, with length 16, ends at 17 s.
TEST_F(CutSceneTest, ModeThreeScenesRunTheirLengthAfterTheFirstSecondAndLeaveTheEngineButton) {
  struct Case {
    int level;
    double length;
    bool engine_button;
    double set1_from, set1_until;  // 0: set 1 never shown
  };
  // Where set 1 is used it stays up to the end of the scene, so set1_until equals 1 + length: 17
  // for levels 3 and 9, 14 for level 8. A changed length has to be changed in both columns.
  const Case cases[] = {
      {1, 10, false, 0, 0}, {2, 13, false, 0, 0},  {3, 16, false, 9, 17}, {4, 14, false, 0, 0},
      {5, 14, false, 0, 0}, {6, 8, false, 0, 0},   {7, 8, true, 0, 0},    {8, 13, true, 9, 14},
      {9, 16, false, 9, 17}, {10, 12, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    select(3, c.level);
    fresh_fixture();
    open_scenes();
    at_time(1 - kStep);
    EXPECT_TRUE(chase_view().enabled());
    EXPECT_TRUE(shown("/Canvas/ControlBtns"));
    // Sampled a second into the scene and not at its edge, so this fixes that the controls are
    // hidden by then, not the exact moment they go.
    at_time(2);
    EXPECT_FALSE(shown("/Canvas/ControlBtns")) << "the controls are hidden during the scene";
    EXPECT_EQ(shown("/Canvas/EngineButton"), c.level == 7 || c.level == 8) << "levels 7 and 8 leave it";
    if (c.set1_from > 0) {
      at_time(c.set1_from - kStep);
      EXPECT_FALSE(shown(kSet1));
      at_time(c.set1_from);
      EXPECT_TRUE(shown(kSet1));
      EXPECT_FALSE(shown(kSet0));
      at_time(c.set1_until - kStep);
      EXPECT_TRUE(shown(kSet1));
    }
    at_time(1 + c.length - kStep);
    EXPECT_FALSE(panel());
    EXPECT_FALSE(chase_view().enabled());
    at_time(1 + c.length);
    EXPECT_TRUE(panel());
    EXPECT_TRUE(chase_view().enabled());
    EXPECT_FALSE(shown(kSet0));
    EXPECT_FALSE(shown(kSet1));
    EXPECT_FALSE(shown(kBlack));
    EXPECT_FALSE(shown("/Canvas/ControlBtns"));
    EXPECT_EQ(shown("/Canvas/EngineButton"), c.engine_button);
    EXPECT_EQ(Log::error_count(), 0);
  }
}

// The times count from t0, not from the scene's start at 1 s. Level 3's rows form a chain:
// Message17 from 1 to 7, black from 7 to 9, Message18 from 9 to 15, two seconds before that scene
// ends at 17. Each row replays its level on a new fixture, because its first check may lie earlier
// than the last one of the row before.
TEST_F(CutSceneTest, ModeThreeMessagesAndDoorComeAndGoWithTheirShots) {
  struct Case {
    int level;
    const char* shown;
    double from, until;
  };
  const Case cases[] = {
      {1, "/Canvas/MESSAGES/Visit_Message", 1, 11},  {2, "/Canvas/MESSAGES/Waiting_Message", 1, 14},
      {3, "/Canvas/MESSAGES/Message17", 1, 7},       {3, "/Canvas/MESSAGES/Message18", 9, 15},
      {4, "/Canvas/MESSAGES/Waiting_Message", 1, 15}, {5, "/Canvas/MESSAGES/Message20", 1, 13},
      {6, "/Canvas/MESSAGES/Message17", 1, 7},       {10, "/Canvas/MESSAGES/Message20", 1, 11},
      {3, kBlack, 7, 9},                             {8, kBlack, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " " + c.shown);
    select(3, c.level);
    fresh_fixture();
    open_scenes();
    at_time(c.from - kStep);
    EXPECT_FALSE(shown(c.shown));
    at_time(c.from);
    EXPECT_TRUE(shown(c.shown));
    at_time(c.until - kStep);
    EXPECT_TRUE(shown(c.shown));
    at_time(c.until);
    EXPECT_FALSE(shown(c.shown));
  }
  // Level 2 opens the door one second into its scene.
  select(3, 2);
  fresh_fixture();
  open_scenes();
  at_time(2 - kStep);
  EXPECT_EQ(state("/Bus/Door"), "Closed");
  at_time(2);
  EXPECT_EQ(state("/Bus/Door"), "Open");
  EXPECT_EQ(plays("/DoorMusic"), 1);
}

// Passenger k starts at 2 + 2k seconds, so the five go at 2, 4, 6, 8 and 10 s. The panel at 15 s
// agrees with level 4's length of 14 counted from second 1.
TEST_F(CutSceneTest, ModeThreeLevelFourBoardsFivePassengersTwoSecondsApart) {
  select(3, 4);
  open_scenes();
  std::vector<Object*> group;
  for (int k = 0; k < 5; ++k) group.push_back(&h.at("/GroupB/Passenger" + std::to_string(k)));
  at_time(2 - kStep);
  EXPECT_EQ(state("/Bus/Door"), "Closed");
  for (int k = 0; k < 5; ++k) {
    at_time(2 + 2 * k - kStep);
    EXPECT_FALSE(group[k]->get_component<PassengerPick>()->enabled()) << k;
    at_time(2 + 2 * k);
    EXPECT_TRUE(group[k]->get_component<PassengerPick>()->enabled()) << k;
  }
  EXPECT_EQ(state("/Bus/Door"), "Open");
  at_time(15 - kStep);
  EXPECT_FALSE(panel());
  at_time(15);
  EXPECT_TRUE(panel()) << "5 seconds after the last";
}

// The bus is attached one second into a scene that ends at 14 s. The second look, at 30 s, shows
// that the end of the scene puts none of these settings back.
TEST_F(CutSceneTest, ModeThreeLevelEightAttachesTheBusAndLeavesItsSettings) {
  select(3, 8);
  open_scenes();
  auto radius = [&](const char* wheel) { return h.at(std::string("/Bus/") + wheel).get_component<WheelCollider>()->radius(); };
  at_time(2 - kStep);
  EXPECT_FALSE(shown("/Bus/AttachedBus"));
  at_time(2);
  EXPECT_FLOAT_EQ(radius("WheelRL"), 0.7f);
  EXPECT_FLOAT_EQ(radius("WheelRR"), 0.7f);
  EXPECT_FLOAT_EQ(radius("WheelFL"), 0.5f);
  EXPECT_FLOAT_EQ(vehicle().max_speed(), 90);
  EXPECT_FALSE(shown("/Canvas/SpeedMeter"));
  EXPECT_TRUE(shown("/Bus/AttachedBus"));
  EXPECT_TRUE(body().is_kinematic());
  at_time(30);
  EXPECT_FLOAT_EQ(radius("WheelRL"), 0.7f);
  EXPECT_FLOAT_EQ(vehicle().max_speed(), 90);
  EXPECT_TRUE(shown("/Bus/AttachedBus"));
  EXPECT_FALSE(shown("/Canvas/SpeedMeter"));
  EXPECT_TRUE(body().is_kinematic());
}

TEST_F(CutSceneTest, ModeTwoAndLevelsWithoutAModeThreeSceneLeaveEverythingAsSetUp) {
  struct Case {
    int mode, level;
  };
  // Levels 11 and 0 lie just outside mode 3's ten scenes, one on each side. Mode 3 still starts
  // one sequence for them, so the count alone does not tell whether a level has a scene; the
  // checks at 30 s do.
  for (const Case& c : {Case{2, 1}, Case{2, 5}, Case{3, 11}, Case{3, 0}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " level " + std::to_string(c.level));
    select(c.mode, c.level);
    fresh_fixture();
    open_scenes();
    EXPECT_EQ(h.at("/CutScenes").get_component<OpeningScenes>()->running_sequences(), c.mode == 3 ? 1 : 0);
    at_time(30);
    EXPECT_EQ(panel(), c.mode == 2) << "mode 2 opens it from the controller, never from here";
    EXPECT_TRUE(shown(kSet0));
    EXPECT_FALSE(shown(kBlack));
    EXPECT_TRUE(chase_view().enabled());
    EXPECT_TRUE(shown("/Canvas/ControlBtns"));
  }
}

// Level 1 has length 15, so its panel is due at 3 + 15 = 18 s. That figure must hold on the
// scene's clock in spite of the 200 steps taken at scale 0; a scene that counted those steps would
// open the panel early.
TEST_F(CutSceneTest, PausingWithTimeScaleZeroHoldsTheScene) {
  select(1, 1);
  open_scenes();
  at_time(5);
  h.world.time().scale = 0;
  step(200);
  EXPECT_FALSE(shown(kBlack));
  EXPECT_FALSE(chase_view().enabled());
  h.world.time().scale = 1;
  at_time(18 - kStep);
  EXPECT_FALSE(panel());
  at_time(18);
  EXPECT_TRUE(panel());
}

}  // namespace
}  // namespace br::testing
