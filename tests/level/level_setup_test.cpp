// Level set-up: the mode's panel and scenery, the level's content, the body at its start pose
// with its paint; the night and rain table, mode-2 traffic, the blackout and the lightning.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/require.h"
#include "engine/render/components.h"
#include "game/level/level_selection.h"
#include "game/level/light_set.h"
#include "tests/level/level_scene.h"

namespace br::testing {
namespace {

// Checks what the first frames of a level do with the selected mode, level and car, and how
// lighting, weather and traffic follow from the same selection. The set-up tests separate three
// moments: waking publishes the component, the first frame places the body, and the second paints
// it. The lighting tests use a scene of their own and a table of expected nights and rain, then
// step through the lightning frame by frame. In both groups the selection has to be made before
// the scene opens.
class LevelSetup : public LevelScene {
 protected:
  // Within this fixture the name hides the free function selection(world), so tests here change
  // the selection through select().
  LevelSelection& selection() { return require_instance<LevelSelection>(h.world); }
  const std::string& paint(const std::string& renderer) {
    return h.at(renderer).get_component<MeshRenderer>()->material()->name;
  }
};

TEST_F(LevelSetup, SelectLevelShowsTheLevelAndPlacesAndPaintsTheBody) {
  struct Case {
    int mode, level, car;
    const char* body;
    const char* other_body;
    const char* pose;
    const char* paint;
  };
  // Cars 1 and 3 share one body and cars 2 and 4 the other; the paint tells them apart. The start
  // pose is named after mode and level, so mode 2 level 3 stands at P2L3.
  const Case cases[] = {
      {1, 2, 1, "/Bus_1", "/Bus_2", "/StartPoses/P1L2", "paint1"},
      {2, 3, 2, "/Bus_2", "/Bus_1", "/StartPoses/P2L3", "paint2"},
      {3, 1, 3, "/Bus_1", "/Bus_2", "/StartPoses/P3L1", "paint3"},
      {3, 3, 4, "/Bus_2", "/Bus_1", "/StartPoses/P3L3", "paint4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " level " + std::to_string(c.level) + " car " +
                 std::to_string(c.car));
    select(c.mode, c.level, c.car);
    wake("level_setup.json");
    EXPECT_EQ(h.world.state<Ref<LevelSelection>>().get(), h.world.find_first<LevelSelection>()) << "published on wake";
    EXPECT_FALSE(h.at(c.body).active_self()) << "nothing is placed before the first frame";

    h.frames(1);
    for (int m = 1; m <= 3; ++m) {
      EXPECT_EQ(h.at("/ModePanels/Panel" + std::to_string(m)).active_self(), m == c.mode);
      for (int l = 1; l <= 3; ++l) {
        const std::string content = "/Levels/M" + std::to_string(m) + "L" + std::to_string(l);
        // Content of other modes stays as authored (shown).
        EXPECT_EQ(h.at(content).active_self(), m != c.mode || l == c.level) << content;
      }
    }
    // Together with the next check: mode 1 has the first environment alone, mode 3 the second
    // alone, and mode 2 both.
    EXPECT_EQ(h.at("/Environment").active_self(), c.mode != 3);
    EXPECT_EQ(h.at("/Environment3").active_self(), c.mode != 1);

    Object& body = h.at(c.body);
    EXPECT_TRUE(body.active_self());
    EXPECT_FALSE(h.at(c.other_body).active_self());
    EXPECT_EQ(body.position(), h.at(c.pose).position());
    // Position is compared exactly, but the rotation gets a small tolerance because an angle
    // computed from two rotations can carry rounding error.
    EXPECT_LT(angle_between(body.rotation(), h.at(c.pose).rotation()), 0.01f);

    Object* drop = h.world.find_path(std::string(c.body) + "/Sit_Drop_Point");
    // In mode 2 the drop point stays at the scene root, so (5, 0, 5) is a world position. In the
    // other modes it hangs under the body, and the same numbers are an offset that moves with it.
    if (c.mode == 2) {
      EXPECT_EQ(drop, nullptr);
      EXPECT_EQ(h.at("/Sit_Drop_Point").position(), (Vec3{5, 0, 5}));
    } else {
      ASSERT_NE(drop, nullptr) << "travels with the body";
      EXPECT_EQ(drop->local_position(), (Vec3{5, 0, 5})) << "kept its world pose when re-parented";
    }

    // Copied into strings because two C strings cannot be joined with +.
    const std::string b = c.body;
    const std::string o = c.other_body;
    EXPECT_EQ(paint(b + "/Body"), "factory") << "the paint waits one frame";
    h.frames(1);
    EXPECT_EQ(paint(b + "/Body"), c.paint);
    EXPECT_EQ(paint(b + "/Door"), c.paint);
    // The unused body must keep its factory paint; painting by car number without regard to the
    // chosen body would show up here.
    EXPECT_EQ(paint(o + "/Body"), "factory");
    EXPECT_EQ(paint(o + "/Door"), "factory");
    EXPECT_EQ(Log::error_count(), 0);
  }
}

// The menu offers what the authored arrays always cover; a selection outside them (here a
// console start) is logged by the checked access and the scene goes on without the body.
TEST_F(LevelSetup, ASelectionOutsideTheTablesIsLoggedAndNothingBreaks) {
  struct Case {
    const char* name;
    int mode, level, car;
    const char* fault;
  };
  // Selections count from 1 and the arrays from 0, so mode 0 and car 0 become index -1, and level
  // 4 becomes index 3 in an array of 3.
  const Case cases[] = {
      {"mode 0", 0, 1, 1, "index -1 outside an array of 3"},
      {"level above the arrays", 1, 4, 1, "index 3 outside an array of 3"},
      {"car 0", 2, 1, 0, "index -1 outside an array of 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    select(c.mode, c.level, c.car);
    Log::clear();
    open("level_setup.json");
    // Runs past the frame in which the paint would be applied, so the single expected error also
    // shows that the paint step adds no second one.
    h.frames(2);
    EXPECT_EQ(Log::error_count(), 1);
    EXPECT_TRUE(Log::contains(std::string("LevelSeletion on 'LevelSeletion' in selectLevel: ") + c.fault));
    EXPECT_FALSE(h.at("/Bus_1").active_self());
    EXPECT_FALSE(h.at("/Bus_2").active_self());
  }
}

// ---- lighting -------------------------------------------------------------------------------

class Lighting : public LevelScene {
 protected:
  LightSet& lights() { return *h.world.find_first<LightSet>(); }
  bool road_repainted(int k) {
    return h.at("/Roads/Road" + std::to_string(k)).get_component<MeshRenderer>()->material()->name == "road_night";
  }
};

TEST_F(Lighting, NightAndRainFollowTheLevelTable) {
  struct Case {
    int mode, level;
    bool night, rain, roads;
  };
  // Roads are repainted only when it is night in mode 1. Level 7 is a night without rain, level 9
  // has rain by day, and mode 0 gets neither even on those levels.
  std::vector<Case> cases = {
      {1, 2, true, true, true},    {2, 2, true, true, false},   {3, 2, true, true, false},
      {1, 5, true, true, true},    {2, 5, true, true, false},   {3, 6, true, true, false},
      {1, 7, true, false, true},   {3, 7, true, false, false},  {1, 9, false, true, false},
      {2, 9, false, true, false},  {3, 9, false, true, false},  {0, 7, false, false, false},
      {0, 9, false, false, false},
  };
  // Adds 30 rows, ten levels in three modes, that must stay dry and in daylight. Levels 2, 5, 6, 7
  // and 9 are left out because they have special rows above or a test of their own.
  for (int level : {1, 3, 4, 8, 10, 11, 12, 13, 14, 15})
    for (int mode = 1; mode <= 3; ++mode) cases.push_back({mode, level, false, false, false});

  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " level " + std::to_string(c.level));
    select(c.mode, c.level, 1);
    open("lighting.json");
    EXPECT_EQ(h.at("/HeadLightLeft").active_self(), c.night);
    EXPECT_EQ(h.at("/HeadLightRight").active_self(), c.night);
    EXPECT_EQ(h.at("/Head_LightOnButton").active_self(), c.night);
    EXPECT_EQ(h.at("/Head_LightOffButton").active_self(), !c.night);
    EXPECT_EQ(h.at("/Sun").get_component<Light>()->enabled(), !c.night);
    EXPECT_EQ(RenderSettings::of(h.world).skybox->name, c.night ? "night_sky" : "day_sky");
    for (int k = 0; k < 14; ++k) EXPECT_EQ(road_repainted(k), c.roads) << "road " << k;

    EXPECT_EQ(h.at("/Rain").active_self(), c.rain);
    EXPECT_EQ(h.at("/BgSound").active_self(), !c.rain);
    EXPECT_EQ(lights().rain_sound->is_playing(), c.rain);
    EXPECT_EQ(Log::error_count(), 0);
  }
}

TEST_F(Lighting, ModeTwoLevelSevenIsANightWithoutRainEvenWhereTheSceneShowsIt) {
  select(2, 7, 1);
  wake("lighting.json");
  // Shown between waking and the first frame, so the scene's start has to switch the rain off
  // actively; leaving it alone would not be enough.
  h.at("/Rain").set_active(true);
  h.frames(1);
  EXPECT_EQ(RenderSettings::of(h.world).skybox->name, "night_sky");
  EXPECT_TRUE(h.at("/HeadLightLeft").active_self());
  EXPECT_FALSE(h.at("/Rain").active_self());
  EXPECT_TRUE(h.at("/BgSound").active_self());
  EXPECT_FALSE(road_repainted(0)) << "roads are repainted in mode 1 only";
}

TEST_F(Lighting, ModeTwoLeavesOutTheFirstThreeTrafficObjects) {
  for (int mode = 0; mode <= 3; ++mode) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    select(mode, 1, 1);
    open("lighting.json");
    // In mode 2 objects 0 to 2 are gone and object 3 stays; in the other modes all four are
    // present.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(h.at("/Traffic/Traffic" + std::to_string(k)).active_self(), mode != 2 || k == 3);
  }
}

TEST_F(Lighting, BlackoutTurnsTheAmbientLightBlack) {
  open("lighting.json");
  // Uses call() because the operation belongs to the light component; play() would look for it on
  // the gameplay controller.
  call(lights(), "lighting_T");
  EXPECT_EQ(RenderSettings::of(h.world).ambient, (Color{0, 0, 0, 1}));
}

TEST_F(Lighting, LightningFlashesTwiceAfterARandomPauseAndStartsOver) {
  constexpr double dt = 0.05;
  open("lighting.json", dt);
  Object& flash = h.at("/Light2");
  const AudioSource& thunder = *lights().thunder;
  call(lights(), "Lightning");

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Read again in each round, since a new pause has been drawn by the time the previous round's
    // last flash ends. The frame count below depends on it, so a value out of range stops the
    // test.
    const float pause = lights().lightning_pause();
    ASSERT_GE(pause, 3.0f);
    ASSERT_LE(pause, 7.0f);
    ASSERT_EQ(pause, static_cast<float>(static_cast<int>(pause))) << "whole seconds";
    // Adding a half rounds to the nearest frame. 3 / 0.05 may come out slightly under 60, and
    // plain truncation would then lose a frame.
    const int frames = static_cast<int>(pause / dt + 0.5);
    h.frames(frames - 1, dt);
    EXPECT_FALSE(flash.active_self());
    // Also shows that the second flash of the previous round made no thunder: the count has gone
    // up by one per round, not per flash.
    EXPECT_EQ(thunder.play_count(), round - 1);
    h.frames(1, dt);
    EXPECT_TRUE(flash.active_self());
    EXPECT_EQ(thunder.play_count(), round);
    struct Step {
      int frames;
      bool lit;
    };
    // Counted from the first flash, the light goes off at frame 4, on at 8 and off at 12, or 0.2,
    // 0.4 and 0.6 s. Each switch is checked one frame early as well.
    for (const Step& s : {Step{3, true}, Step{1, false}, Step{3, false}, Step{1, true}, Step{3, true}, Step{1, false}}) {
      h.frames(s.frames, dt);
      EXPECT_EQ(flash.active_self(), s.lit);
    }
  }
}

}  // namespace
}  // namespace br::testing
