// The scenery actors: city doors and barrier gates, hurdles counting hits, the draining bar
// of mode 3 level 9, and the scrolling, circling, spinning and path-following objects.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/require.h"
#include "engine/render/components.h"
#include "engine/ui/image.h"
#include "game/route/hurdle.h"
#include "game/route/path_follow.h"
#include "game/route/scenery_motion.h"
#include "tests/route/route_scene.h"

namespace br::testing {
namespace {

// Reports contacts between two named colliders, so the same door, gate or hurdle can be met by the
// bus and by a stranger, and checks that only the bus causes a reaction. The bar tests read the
// fill image through the bus's PlayerCollisionControl and count frames rather than seconds. Moving
// scenery has its own fixture and scene further down.
class SceneryTest : public RouteScene {
 protected:
  void touch(const std::string& volume, const std::string& by) {
    h.physics.report_trigger(collider(volume), collider(by));
  }
  void untouch(const std::string& volume, const std::string& by) {
    h.physics.report_trigger_exit(collider(volume), collider(by));
  }
  void bump(const std::string& what, const std::string& by) { h.physics.report_collision(collider(what), collider(by)); }
};

constexpr const char* kDoor = "/CityDoor";
constexpr const char* kTurnLeft = "/Canvas/MESSAGES/TurnLeft";

// ---- city doors and gates ---------------------------------------------------------------------

TEST_F(SceneryTest, ACityDoorOpensForThePlayerAndClosesAFrameAfterItLeaves) {
  open();
  touch(kDoor, "/Stranger");
  EXPECT_EQ(state(kDoor), "Idle") << "other vehicles leave it closed";
  touch(kDoor, "/Bus");
  EXPECT_EQ(state(kDoor), "CityDoorOpen");
  // A stranger leaving must not close the door while the bus is still inside.
  untouch(kDoor, "/Stranger");
  step(2);
  EXPECT_EQ(state(kDoor), "CityDoorOpen");
  untouch(kDoor, "/Bus");
  // The exit alone changes nothing yet. The door closes in the frame that follows, so the state is
  // read both before and after it.
  EXPECT_EQ(state(kDoor), "CityDoorOpen");
  step(1);
  EXPECT_EQ(state(kDoor), "CityDoorClose");
}

TEST_F(SceneryTest, OnlyTheFirstCityDoorsOfModeThreeShowTheTurnLeftHintForThreeSeconds) {
  struct Case {
    int mode, level;
    bool hint;
  };
  // Levels 1 and 2 of mode 3 give the hint. Level 3 tests the upper limit and mode 1 level 1 the
  // mode.
  for (const Case& c : {Case{3, 1, true}, Case{3, 2, true}, Case{3, 3, false}, Case{1, 1, false}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " level " + std::to_string(c.level));
    select(c.mode, c.level);
    open();
    const double t = now();
    touch(kDoor, "/Bus");
    EXPECT_EQ(shown(kTurnLeft), c.hint);
    run_until(t, 3 - kStep);
    EXPECT_EQ(shown(kTurnLeft), c.hint);
    run_until(t, 3);
    EXPECT_FALSE(shown(kTurnLeft));
  }
}

TEST_F(SceneryTest, ABarrierGateSalutesAndLiftsForThePlayerOnly) {
  open();
  touch("/Gate", "/Stranger");
  EXPECT_EQ(plays("/BarrierUp"), 0);
  EXPECT_EQ(state("/Gate/Guard"), "");
  touch("/Gate", "/Bus");
  EXPECT_EQ(plays("/BarrierUp"), 1);
  EXPECT_EQ(state("/Gate/Guard"), "Salute");
  EXPECT_EQ(state("/Gate/Barrier"), "GateUp");
  // The gate ignores a stranger's exit as well. For the bus it comes down at once, without the
  // frame a city door needs.
  untouch("/Gate", "/Stranger");
  EXPECT_EQ(state("/Gate/Barrier"), "GateUp");
  untouch("/Gate", "/Bus");
  EXPECT_EQ(state("/Gate/Guard"), "Idle");
  EXPECT_EQ(state("/Gate/Barrier"), "GateDown");
  EXPECT_EQ(plays("/BarrierUp"), 1) << "no sound when it closes";
}

// ---- hurdles --------------------------------------------------------------------------------------

TEST_F(SceneryTest, AHurdleHitWarnsForASecondAndCostsOneHit) {
  open();
  // The shared Hurdle reference in the world's state must point at the scene's hurdle once the
  // first frame has run.
  EXPECT_EQ(h.world.state<Ref<Hurdle>>().get(), h.at("/Hurdle").get_component<Hurdle>());
  bump("/Hurdle", "/Stranger");
  EXPECT_EQ(hits_left(), 3);
  const double t = now();
  bump("/Hurdle", "/Bus");
  EXPECT_EQ(plays("/HurdleClip"), 1);
  EXPECT_TRUE(shown("/DriveCarefullyText"));
  EXPECT_EQ(hits_left(), 2);
  run_until(t, 1 - kStep);
  EXPECT_TRUE(shown("/DriveCarefullyText"));
  run_until(t, 1);
  EXPECT_FALSE(shown("/DriveCarefullyText"));
  EXPECT_TRUE(shown("/Hurdle"));
  // Two hits are left after the check at 1 second, so the hurdle stays and the level goes on.
  EXPECT_FALSE(shown("/Canvas/LevelFailPanel"));
}

TEST_F(SceneryTest, TwoQuickHurdleHitsFailOneSecondAfterTheFirstAndEndTheSecondsSequence) {
  open();
  // From 2, the hit at 0 leaves 1 and the hit at 0.5 leaves 0. The first sequence checks the
  // counter at 1 second, sees 0 and fails the level. The hurdle goes off with it, which ends the
  // second wait before it is due at 1.5.
  require_instance<LevelTimer>(h.world).hit_counter = 2;
  Hurdle& hurdle = *h.at("/Hurdle").get_component<Hurdle>();
  const double t = now();
  bump("/Hurdle", "/Bus");
  run_until(t, 0.5);
  bump("/Hurdle", "/Bus");
  EXPECT_EQ(hits_left(), 0);
  EXPECT_EQ(hurdle.running_sequences(), 2);
  run_until(t, 1 - kStep);
  EXPECT_FALSE(shown("/Canvas/LevelFailPanel"));
  run_until(t, 1);
  EXPECT_TRUE(shown("/Canvas/LevelFailPanel")) << "the first hit's check already sees 0";
  EXPECT_FALSE(shown("/Canvas/ControlBtns"));
  EXPECT_FALSE(shown("/Hurdle"));
  EXPECT_EQ(hurdle.running_sequences(), 0) << "deactivating the hurdle ends the second hit's wait";
}

TEST_F(SceneryTest, AHurdleHitAtNoHitsLeftStillCountsAndFailsAgain) {
  open();
  // The counter is already at 0, so this hit takes it to -1, and the check a second later must
  // treat that as failed too.
  require_instance<LevelTimer>(h.world).hit_counter = 0;
  const double t = now();
  bump("/Hurdle", "/Bus");
  EXPECT_EQ(hits_left(), -1);
  run_until(t, 1);
  EXPECT_TRUE(shown("/Canvas/LevelFailPanel"));
}

// ---- the draining bar -----------------------------------------------------------------------------

TEST_F(SceneryTest, TheBarDrainsByFramesNotSecondsOnlyInModeThreeLevelNine) {
  struct Case {
    int mode, level;
    bool drains;
  };
  for (const Case& c : {Case{3, 9, true}, Case{3, 8, false}, Case{1, 9, false}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " level " + std::to_string(c.level));
    select(c.mode, c.level);
    open();
    Image& fill = *registry().image_fill;
    // Read after open(), whose first frame may already have drained a step, so only the 200 frames
    // below count.
    const float start = fill.fill_amount();
    // Two frame lengths, 100 frames each. A drain by frames takes 200 * 0.0001 = 0.02 whatever the
    // length, while one by seconds would differ. Where nothing drains, the bar must still be full.
    h.frames(100, 1.0 / 60);
    h.frames(100, 0.25);
    EXPECT_NEAR(fill.fill_amount(), c.drains ? start - 200 * 0.0001f : 1.0f, 1e-5f);
  }
}

TEST_F(SceneryTest, AFullBarEmptiesAfterAboutTenThousandFramesAndFailsOnEveryFrameAfter) {
  select(3, 9);
  open();
  Image& fill = *registry().image_fill;
  fill.set_fill_amount(1);
  h.world.time().scale = 0;  // frames without game time: the drain does not care
  // At 0.0001 a frame a full bar lasts about 10000 frames. Rounding adds up over so many
  // subtractions, so the test looks 10 frames before and 10 after instead of at the exact frame.
  h.frames(9990, 1.0 / 60);
  EXPECT_GT(fill.fill_amount(), 0.0f);
  EXPECT_FALSE(shown("/Canvas/LevelFailPanel"));
  h.frames(20, 1.0 / 60);
  // Exactly 0 although frames ran on past empty, so the amount doesn't go negative.
  EXPECT_EQ(fill.fill_amount(), 0.0f);
  EXPECT_TRUE(shown("/Canvas/LevelFailPanel"));
  // Hidden by hand, so the single frame that follows has to show the panel itself.
  h.at("/Canvas/LevelFailPanel").set_active(false);
  h.frames(1, 1.0 / 60);
  EXPECT_TRUE(shown("/Canvas/LevelFailPanel")) << "fails again while the empty bar is shown";
}

TEST_F(SceneryTest, APausedGameHidesTheBarSoItStopsDraining) {
  select(3, 9);
  open();
  Image& fill = *registry().image_fill;
  game().pause();
  const float paused = fill.fill_amount();
  step(50);
  EXPECT_EQ(fill.fill_amount(), paused);
  game().resume();
  step(1);
  // One frame after resuming costs one step of 0.0001, so the 50 paused frames aren't made up for.
  // The tolerance is a hundredth of a step.
  EXPECT_NEAR(fill.fill_amount(), paused - 0.0001f, 1e-6f);
}

// ---- moving scenery ---------------------------------------------------------------------------------

class MovingSceneryTest : public ::testing::Test {
 protected:
  static constexpr double kStep = 0.25;
  void SetUp() override {
    h.load({route_fixture("scenery.json")});
    h.frames(1, kStep);
  }
  void TearDown() override { h.world.clear_scene_objects(); }
  Harness h;
};

TEST_F(MovingSceneryTest, TexturesScrollWithGameTimeOnTheirOwnMaterial) {
  MeshRenderer& river = *h.at("/River").get_component<MeshRenderer>();
  MeshRenderer& bank = *h.at("/Bank").get_component<MeshRenderer>();
  h.frames(3, kStep);
  // Three frames here and one in the set-up make 1 second of game time, scrolled at 0.5 a second.
  EXPECT_FLOAT_EQ(river.material()->texture_offset.x, 1.0f * 0.5f);
  EXPECT_FLOAT_EQ(river.material()->texture_offset.y, 0);
  EXPECT_NE(river.material(), bank.material()) << "its own copy";
  // The bank must stay at 0. If both used one material, the river's scrolling would move it as
  // well.
  EXPECT_FLOAT_EQ(bank.material()->texture_offset.x, 0);
  h.world.time().scale = 0;
  h.frames(4, kStep);
  EXPECT_FLOAT_EQ(river.material()->texture_offset.x, 0.5f) << "stops while paused";
}

TEST_F(MovingSceneryTest, TheCirclingObjectTurnsAboutTheCentreKeepingItsFacingToIt) {
  CameraRotateAround& circle = *h.at("/Orbiter").get_component<CameraRotateAround>();
  EXPECT_EQ(h.world.state<Ref<CameraRotateAround>>().get(), &circle);
  Object& o = h.at("/Orbiter");
  const Vec3 centre = h.at("/Centre").position();
  const Vec3 before = o.position();
  const Quat facing = o.rotation();
  h.frames(1, kStep);  // 40 degrees a second: 10
  const Quat turn = Quat::axis_angle({0, 1, 0}, 10);
  // The offset from the centre is turned by 40 * 0.25 = 10 degrees about the vertical axis and
  // added back to the centre, so distance and height stay the same.
  EXPECT_LT(distance(o.position(), centre + turn.rotate(before - centre)), 1e-4f);
  EXPECT_FLOAT_EQ(o.position().y, 2);
  // The turn is multiplied on the left, so it is about the world's axis, and the object keeps the
  // same side toward the centre.
  EXPECT_LT(angle_between(o.rotation(), turn * facing), 0.01f);
  circle.check_for_rotate = false;
  const Vec3 still = o.position();
  h.frames(4, kStep);
  EXPECT_EQ(o.position(), still);
}

TEST_F(MovingSceneryTest, ASpinningObjectTurnsAboutEachSetAxisEveryFrame) {
  Object& o = h.at("/Spinner");
  EXPECT_EQ(h.world.state<Ref<ObjectRotation>>().get(), o.get_component<ObjectRotation>());
  const Quat before = o.rotation();
  h.frames(1, kStep);  // 90 degrees a second about x, then z: 22.5 each
  // Multiplied on the right, so each turn is about the object's own axis, with z already tilted by
  // the x turn. Swapping the two would give another rotation.
  const Quat expected = before * Quat::axis_angle({1, 0, 0}, 22.5f) * Quat::axis_angle({0, 0, 1}, 22.5f);
  EXPECT_LT(angle_between(o.rotation(), expected), 0.1f);
}

TEST_F(MovingSceneryTest, APathFollowerSwitchesInTheFrameThatStartsWithinReachAndLoops) {
  MovePathScript& follower = *h.at("/Follower").get_component<MovePathScript>();
  // 3.2 units a second, 0.8 a frame: frames start 10, 9.2, ... 1.2, then 0.4 from each point.
  ASSERT_EQ(follower.reach_distance(), 1.0f);
  struct Case {
    int frames;  // run so far, the set-up's first frame included
    int waypoint;
  };
  // Frame 12 starts 1.2 away, outside the reach of 1, and frame 13 starts 0.4 away and switches.
  // That makes 13 frames a leg, so the later switches fall at 26 and 39, where the index wraps
  // from 2 to 0.
  const Case cases[] = {{12, 0}, {13, 1}, {25, 1}, {26, 2}, {38, 2}, {39, 0}};
  int run = 1;
  for (const Case& c : cases) {
    h.frames(c.frames - run, kStep);
    run = c.frames;
    EXPECT_EQ(follower.current_way_point_id, c.waypoint) << "after " << c.frames << " frames";
  }
  // The switching frame still finishes the move to the old point, so the follower stands on
  // waypoint 2 while its index is already 0.
  EXPECT_LT(distance(h.at("/Follower").position(), h.at("/Path/Waypoint2").position()), 1e-3f);
  EXPECT_GT(dot(h.at("/Follower").forward(), Vec3{0, 0, -1}), 0.5f) << "turned toward its way";
}

TEST_F(MovingSceneryTest, APathIsRebuiltFromEveryObjectBelowItDepthFirst) {
  EditorPath& path = *h.at("/Path").get_component<EditorPath>();
  path.rebuild();
  std::vector<std::string> names;
  for (const auto& p : path.path_objs) names.push_back(p->name());
  // Waypoint1a comes straight after its parent Waypoint1 and before the next sibling. The path
  // object itself isn't listed.
  EXPECT_EQ(names, (std::vector<std::string>{"Waypoint0", "Waypoint1", "Waypoint1a", "Waypoint2"}));
}

}  // namespace
}  // namespace br::testing
