// The level timer: limits by level, the minutes-and-seconds label, the time-out at its limit,
// the hit-counter, level and coin labels.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/require.h"
#include "game/level/level_timer.h"
#include "tests/level/level_scene.h"

namespace br::testing {
namespace {

// Checks the countdown from reading its limit to failing the level, along with the labels
// refreshed beside it. Start-up takes the limit from the level number or, for levels without one,
// from the text authored in the label, and the same first frame already counts down. Tests that
// need another text must therefore set it between wake() and the first frame. Later values can be
// written straight to the timer's fields and show after one more frame.
class TimerTestScene : public LevelScene {
 protected:
  LevelTimer& timer() { return require_instance<LevelTimer>(h.world); }
  const std::string& time_label() { return timer().level_time->text; }
};

TEST_F(TimerTestScene, EachLevelReadsItsLimitAndOthersKeepTheAuthoredText) {
  struct Case {
    int level;
    const char* text;
    float seconds;
  };
  const Case cases[] = {
      {1, "270", 270},  {2, "280", 280},  {9, "350", 350},  {10, "360", 360}, {13, "390", 390}, {14, "185", 185},
      {15, "180", 180}, {16, "170", 170}, {18, "150", 150}, {19, "185", 185}, {20, "180", 180},
      {0, "250", 250},  {21, "250", 250},  // the fixture's authored text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    select(2, c.level, 1);
    open("gameplay.json", 0.25);
    EXPECT_EQ(timer().limit_text(), c.text);
    // For level 1 this is 270 - 0.25 = 269.75, because open() runs one frame of a quarter second
    // after the limit is read.
    EXPECT_FLOAT_EQ(timer().timer, c.seconds - 0.25f) << "the first frame already counts";
    EXPECT_TRUE(timer().timer_running());
  }
}

TEST_F(TimerTestScene, StartUpLabelsTheLevelHitsAndCoins) {
  select(1, 7, 1);
  open();
  EXPECT_EQ(timer().level_no->text, " 7");
  EXPECT_EQ(timer().hit_count_text->text, " 3");
  EXPECT_EQ(timer().levelcointext->text, " 0");
  EXPECT_EQ(timer().hit_counter, 3);
  EXPECT_EQ(timer().levelcoin, 0);
}

TEST_F(TimerTestScene, TheLabelShowsTwoDigitMinutesAndSecondsBothNegativeAfterTimeOut) {
  struct Case {
    float timer;
    const char* label;
  };
  // Minutes and seconds are both rounded down, and the seconds keep the sign of the time. So 59.5
  // shows 00:59, -0.5 shows -01:-01, and -61 gives -2 minutes and a remainder of -1.
  const Case cases[] = {
      {270, "04:30"}, {185, "03:05"}, {59.5f, "00:59"}, {600, "10:00"}, {0.5f, "00:00"},
      {-0.5f, "-01:-01"}, {-59, "-01:-59"}, {-61, "-02:-01"},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    timer().timer = c.timer;
    h.frames(1, 0);  // a frame of no time: the label shows the value as set
    EXPECT_EQ(time_label(), c.label);
  }
}

TEST_F(TimerTestScene, TimeOutFailsTheLevelOnceAtItsLimit) {
  constexpr double dt = 0.25;  // 270 s of level 1 run out at frame 1080
  open("gameplay.json", dt);
  // With the opening frame this makes 1079 frames and leaves 0.25 s, which the label already shows
  // as 00:00 although the level has not failed.
  h.frames(1078, dt);
  EXPECT_EQ(time_label(), "00:00");
  EXPECT_FALSE(game().level_fail_panel->active_self()) << "one frame before the limit";
  EXPECT_TRUE(timer().timer_running());

  h.frames(1, dt);
  EXPECT_TRUE(game().level_fail_panel->active_self()) << "at the limit";
  EXPECT_FALSE(timer().timer_running());
  EXPECT_EQ(time_scale(), 1.0f) << "LevelFail undoes the time-out's stop";

  // Hidden by hand so that a second time-out would bring the panel back into view.
  game().level_fail_panel->set_active(false);
  h.frames(10, dt);
  EXPECT_FALSE(game().level_fail_panel->active_self()) << "the time-out fires once";
  // Ten frames past zero the timer stands at -2.5, and rounding down gives -1 minute and -3
  // seconds.
  EXPECT_EQ(time_label(), "-01:-03");
}

TEST_F(TimerTestScene, TheCountdownFollowsGameTimeAndGoesOnWhilePaused) {
  constexpr double dt = 0.25;
  open("gameplay.json", dt);
  const float left = timer().timer;
  play("Pause");
  h.frames(4, dt);
  EXPECT_FLOAT_EQ(timer().timer, left - 1);
  // Pause left time running, so the four frames before took off one second. With the scale at 0
  // the same four frames must take off nothing.
  h.world.time().scale = 0;
  h.frames(4, dt);
  EXPECT_FLOAT_EQ(timer().timer, left - 1);
}

TEST_F(TimerTestScene, HitLabelShowsASpaceBeforeThreeAndBareLowerCounts) {
  open();
  struct Case {
    int hits;
    const char* label;
  };
  // Counts of 3 and above get the leading space, lower ones do not, and a negative count such as
  // -4 is shown as 0.
  for (const Case& c : {Case{3, " 3"}, Case{2, "2"}, Case{1, "1"}, Case{0, "0"}, Case{-4, "0"}, Case{5, " 5"}}) {
    SCOPED_TRACE(c.hits);
    timer().hit_counter = c.hits;
    h.frames(1);
    EXPECT_EQ(timer().hit_count_text->text, c.label);
  }
}

TEST_F(TimerTestScene, ALimitThatIsNotANumberIsLoggedAndTheLevelRunsWithoutATimeOut) {
  select(1, 30, 1);
  wake();
  // Level 30 has no limit of its own, so start-up has to parse this text. It is replaced before
  // the first frame, where the parsing takes place.
  require_instance<LevelTimer>(h.world).level_time->text = "four minutes";
  h.frames(1, 0.25);
  EXPECT_TRUE(Log::contains("levelTime text 'four minutes' is not a whole number of seconds"));
  EXPECT_FALSE(timer().timer_running());
  EXPECT_EQ(timer().hit_count_text->text, " 3") << "the rest of the start-up still ran";
  EXPECT_EQ(timer().level_no->text, " 30");
  h.frames(4, 0.25);
  EXPECT_FALSE(game().level_fail_panel->active_self());
}

}  // namespace
}  // namespace br::testing
