// The gameplay controller: start-up, volumes, pause and resume, scene transitions, level end
// with the saved-progress rules, steering scheme, pedals, speed buttons, driving controls,
// the mirror reaction to the chase camera's views and the countdown to failure.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/require.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/components.h"
#include "engine/ui/button.h"
#include "game/level/truck_load.h"
#include "game/state/saved_progress.h"
#include "tests/level/level_scene.h"
#include "vehicle/chase_camera.h"
#include "vehicle/dashboard_display.h"
#include "vehicle/on_screen_buttons.h"
#include "vehicle/vehicle_controller.h"

namespace br::testing {
namespace {

// Runs the operations that on-screen controls are bound to and checks what they leave behind in
// the scene, the store and the log. A test picks mode, level and car first, because start-up reads
// that selection; open() then loads the scene and runs one frame, and play() runs an operation by
// name. The accessors look their object up again on each call, since reopening replaces the scene,
// whereas the store and the log carry over from one open to the next within a test. Tests that
// depend on a clean store or log therefore clear it themselves or compare differences.
class GamePlayTest : public LevelScene {
 protected:
  OnScreenButtons& buttons() { return *game().object().get_component<OnScreenButtons>(); }
  DashboardDisplay& dashboard() { return *game().object().get_component<DashboardDisplay>(); }
  Camera& view_camera() { return chase_view_camera(h.world); }
  ChaseCamera& chase() { return *require_instance<TruckLoad>(h.world).cam; }
  Object& fill_bar() { return h.at("/Canvas/FillBar"); }
};

// ---- start-up ---------------------------------------------------------------------------------

TEST_F(GamePlayTest, StartUpResetsTheLevelAndAlwaysSelectsTheSteeringWheel) {
  // The stored scheme, the door count and the time scale are each given a value start-up has to
  // overwrite, so the checks below cannot pass on defaults.
  h.store().set_int("control", 0);
  door_presses(h.world) = 4;
  wake();
  // Set after loading and before the first frame, so the 1.0 expected below must come from the
  // scene's start and not from the load.
  h.world.time().scale = 0.5f;
  h.frames(1);

  EXPECT_EQ(game().speed_text->text, " 200") << "the vehicle's own top speed, as the speed buttons show it";
  EXPECT_EQ(Platform::of(h.world).target_frame_rate(), 0);
  EXPECT_EQ(time_scale(), 1.0f);
  EXPECT_EQ(h.store().get_int("control"), 1);
  EXPECT_EQ(MobileControls::scheme(h.world), ControlScheme::steering_wheel);
  EXPECT_TRUE(game().steering_bg->active_self());
  EXPECT_EQ(door_presses(h.world), 0);
  EXPECT_EQ(Log::error_count(), 0);
}

TEST_F(GamePlayTest, LongBodiesStartTheChaseCameraFurtherBack) {
  struct Case {
    int car;
    float distance;
  };
  // Cars 2 and 4 start at distance 20, cars 1 and 3 at 10. Each car gets a freshly opened scene
  // because the distance is chosen during start-up.
  for (const Case& c : {Case{1, 10}, Case{2, 20}, Case{3, 10}, Case{4, 20}}) {
    SCOPED_TRACE("car " + std::to_string(c.car));
    select(1, 1, c.car);
    open();
    EXPECT_EQ(chase().distance(), c.distance);
  }
}

TEST_F(GamePlayTest, OnlyModeTwoShowsTheObjectivePanelOneSecondAfterStart) {
  // A quarter of a second is exact in binary, so the summed frame times land on the due moment
  // without rounding drift.
  constexpr double dt = 0.25;  // start runs at 0.25 s, the panel is due at 1.25 s
  struct Case {
    int mode;
    bool shown;
  };
  for (const Case& c : {Case{1, false}, Case{2, true}, Case{3, false}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    select(c.mode, 1, 1);
    open("gameplay.json", dt);
    // open() has already run the frame at 0.25 s, so three more end at 1.0 s and the fourth
    // reaches 1.25 s, the first frame on which the panel may appear.
    h.frames(3, dt);
    EXPECT_FALSE(game().objective_panel->active_self()) << "one frame before the second has passed";
    h.frames(1, dt);
    EXPECT_EQ(game().objective_panel->active_self(), c.shown);
    // Eight more frames add two seconds: the panel must not close by itself in mode 2, nor turn up
    // late in the other modes.
    h.frames(8, dt);
    EXPECT_EQ(game().objective_panel->active_self(), c.shown);
  }
}

// ---- volumes ----------------------------------------------------------------------------------

TEST_F(GamePlayTest, VolumeControlsChangeTheFieldsThatEveryFrameApplies) {
  open();
  struct Case {
    const char* op;
    json arg;
    float music, sfx;
  };
  // The rows build on each other in one open scene, and each states both volumes so that a change
  // to the wrong one shows. After SetSfx has put effects at 0.4 and SoundOFF at 0, SoundON gives
  // 1.0; it does not bring back the 0.4.
  const Case cases[] = {
      {"SetVolume", 0.3, 0.3f, 1.0f},
      {"SetSfx", 0.4, 0.3f, 0.4f},
      {"SoundOFF", nullptr, 0.3f, 0.0f},
      {"SoundON", nullptr, 0.3f, 1.0f},
      {"SetVolume", 1.0, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    play(c.op, c.arg);
    // The operations only store the new values; the music source and the listener receive them
    // when a frame runs, so checking before this line would read the old volumes.
    h.frames(1);
    EXPECT_FLOAT_EQ(game().music->volume, c.music);
    EXPECT_FLOAT_EQ(AudioListener::of(h.world).volume, c.sfx);
  }
}

TEST_F(GamePlayTest, MusicOffHidesTheMusicObjectAndOnShowsItAgain) {
  open();
  play("MusicOFF");
  // The whole object is switched off, not just the volume, so the volume field has no part in this
  // pair of operations.
  EXPECT_FALSE(game().music->object().active_self());
  play("MusicON");
  EXPECT_TRUE(game().music->object().active_self());
}

// ---- pause and resume ------------------------------------------------------------------------

TEST_F(GamePlayTest, PauseHidesTheVehicleAndMessagesAndLeavesTheTimeScale) {
  open();
  // 0.7 is neither stopped nor normal speed, so a pause that wrote either value to the time scale
  // would be noticed.
  h.world.time().scale = 0.7f;
  play("Pause");
  EXPECT_FALSE(game().messages->active_self());
  EXPECT_TRUE(game().pause_panel->active_self());
  EXPECT_FALSE(player().active_self());
  // The view camera keeps rendering although the vehicle object is inactive, so the pause panel
  // does not depend on the vehicle being shown.
  EXPECT_TRUE(view_camera().enabled());
  EXPECT_EQ(time_scale(), 0.7f);

  play("Resume");
  // Resume sets normal speed outright; the 0.7 in force before the pause is not restored.
  EXPECT_EQ(time_scale(), 1.0f);
  EXPECT_FALSE(game().pause_panel->active_self());
  EXPECT_TRUE(player().active_self());
  EXPECT_TRUE(game().messages->active_self());
}

TEST_F(GamePlayTest, PauseAndResumeSwitchTheDrainingBarOnlyInModeThreeLevelNine) {
  struct Case {
    int mode, level;
    bool bar_level;
  };
  // One row has the draining bar. The others change the level or the mode, so a condition that
  // tested just one of the two numbers would fail.
  for (const Case& c : {Case{3, 9, true}, Case{3, 8, false}, Case{1, 9, false}, Case{2, 9, false}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " level " + std::to_string(c.level));
    select(c.mode, c.level, 1);
    open();
    h.frames(1);
    EXPECT_EQ(fill_bar().active_self(), c.bar_level) << "shown at start only on its level";

    // Elsewhere the bar is left as it stands, whatever that is.
    fill_bar().set_active(true);
    // The bar was forced on just before, so hiding it is visible. In mode 3 level 9 it goes off;
    // in the other rows it must still be on, which is what the negated expectation says.
    play("Pause");
    EXPECT_EQ(fill_bar().active_self(), !c.bar_level);
    // Forced off before Resume for the same reason: on its own level the bar comes back, elsewhere
    // it stays off.
    fill_bar().set_active(false);
    play("Resume");
    EXPECT_EQ(fill_bar().active_self(), c.bar_level);
  }
}

// ---- scene transitions ----------------------------------------------------------------------

TEST_F(GamePlayTest, RestartReloadsTheLevelByBuildIndexWithTheSelectionUnchanged) {
  // Three values that differ from the 1, 1, 1 of the fixture's set-up, so a restart that fell back
  // to defaults would be caught.
  select(2, 4, 3);
  open();
  // A Ref tests false once its object is destroyed, which lets the test tell a reloaded scene from
  // one that was merely reset. A plain reference would dangle after the reload.
  Ref<Object> old_panel = game().level_fail_panel;
  old_panel->set_active(true);
  h.world.time().scale = 0;
  play("Restart");
  // Checked before another frame runs, so Restart itself has to undo the stopped time; otherwise
  // the new scene would begin frozen.
  EXPECT_EQ(time_scale(), 1.0f);
  h.frames(1);

  EXPECT_FALSE(old_panel) << "the scene was replaced";
  // The gameplay scene is entry 1 of the build list because the menu stub takes entry 0.
  EXPECT_EQ(h.scenes.active_index(), 1);
  EXPECT_FALSE(h.at("/Canvas/LevelFailPanel").active_self()) << "fresh from its authored state";
  EXPECT_EQ(selection(h.world).mode, 2);
  EXPECT_EQ(selection(h.world).level_no, 4);
  EXPECT_EQ(selection(h.world).car_number, 3);
}

TEST_F(GamePlayTest, MenuLoadsTheMenuScene) {
  open();
  h.world.time().scale = 0;
  play("Menu");
  EXPECT_EQ(time_scale(), 1.0f);
  h.frames(1);
  EXPECT_EQ(h.scenes.active_name(), "MainMenu");
}

TEST_F(GamePlayTest, NextRaisesTheLevelUpToTenThenGoesToTheMenu) {
  struct Case {
    int level;
    int level_after;
    const char* scene_after;
    bool reloaded;
  };
  // Levels 1 and 9 go up by one and reload the gameplay scene. Level 10 keeps its number and leads
  // to the menu. Level 12 lies beyond the last step, so neither level nor scene changes, though
  // the time scale is still put back to 1.
  const Case cases[] = {
      {1, 2, "Bus1_GamePlayScene", true},
      {9, 10, "Bus1_GamePlayScene", true},
      {10, 10, "MainMenu", true},
      {12, 12, "Bus1_GamePlayScene", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    select(1, c.level, 1);
    open();
    // For levels 1 and 9 the scene name is the same before and after, so only the death of the old
    // root object proves that a reload took place.
    Ref<Object> root = &game().object();
    h.world.time().scale = 0;
    play("Next");
    EXPECT_EQ(time_scale(), 1.0f);
    h.frames(1);
    EXPECT_EQ(selection(h.world).level_no, c.level_after);
    EXPECT_EQ(h.scenes.active_name(), c.scene_after);
    EXPECT_EQ(!root, c.reloaded);
  }
}

// ---- level end --------------------------------------------------------------------------------

TEST_F(GamePlayTest, LevelFailShowsTheFailPanelAndTakesTheControlsAway) {
  open();
  // Switches the on-screen buttons on first; without it the later check that they are disabled
  // would not show that LevelFail took them away.
  play("ControlActive");
  h.world.time().scale = 0;  // as the timer's time-out leaves it
  play("LevelFail");
  EXPECT_EQ(time_scale(), 1.0f);
  EXPECT_FALSE(game().messages->active_self());
  EXPECT_FALSE(buttons().enabled());
  EXPECT_TRUE(view_camera().enabled());
  EXPECT_TRUE(game().level_fail_panel->active_self());
  EXPECT_TRUE(game().drive_camera->active_self());
  EXPECT_FALSE(game().level_complete_panel->active_self());
  // A failed level pays nothing. The key may be absent, in which case get_int reads 0.
  EXPECT_EQ(h.store().get_int("coins"), 0);
}

TEST_F(GamePlayTest, LevelCompleteShowsTheCompletePanelPaysAndOpensTheNextLevel) {
  // Level 3 of mode 1 records its progress under "levels" as the next level to play, hence the 4
  // expected below.
  select(1, 3, 1);
  open();
  play("ControlActive");
  play("LevelComplete");
  EXPECT_EQ(time_scale(), 1.0f);
  EXPECT_FALSE(game().messages->active_self());
  EXPECT_FALSE(buttons().enabled());
  EXPECT_TRUE(view_camera().enabled());
  EXPECT_TRUE(game().level_complete_panel->active_self());
  EXPECT_TRUE(game().drive_camera->active_self());
  EXPECT_EQ(h.store().get_int("coins"), 1500);
  EXPECT_EQ(h.store().get_int("levels"), 4);
  EXPECT_TRUE(Log::contains("Mode 1"));
}

// Each alighting passenger completes the level again; the panel adds up what the level paid.
TEST_F(GamePlayTest, LevelCompletePanelShowsWhatTheLevelPaidInAll) {
  select(1, 3, 1);
  open();
  play("LevelComplete");
  EXPECT_EQ(game().level_reward->text, "+1500 coins this level");
  play("LevelComplete");
  // The panel shows the running total of this level, 1500 + 1500, rather than the last payment,
  // and the store receives the same sum.
  EXPECT_EQ(game().level_reward->text, "+3000 coins this level");
  EXPECT_EQ(h.store().get_int("coins"), 3000);
}

// Once one end panel is up the level's outcome holds: a late hit or time-out does not fail a
// won level, a late arrival does not complete a failed one, and neither can be paused.
TEST_F(GamePlayTest, TheFirstEndHoldsAndHidesThePauseButton) {
  struct Case {
    const char* first;
    const char* then;
    bool complete_shown, fail_shown;
    int coins;
  };
  // Both orders are tried in a freshly opened scene, which also proves that the hold on the
  // outcome ends with the scene: the second row can fail although the first was won.
  for (const Case& c : {Case{"LevelComplete", "LevelFail", true, false, 1500}, Case{"LevelFail", "LevelComplete", false, true, 0}}) {
    SCOPED_TRACE(c.first);
    open();
    // Coins persist between the two rows. The first leaves 1500 in the store, so the second must
    // be measured as a difference: 1500 - 1500 = 0.
    const int coins = h.store().get_int("coins");
    EXPECT_TRUE(game().pause_button->active_self());
    play(c.first);
    EXPECT_FALSE(game().pause_button->active_self()) << "no pause over an end panel";
    play(c.then);
    EXPECT_EQ(game().level_complete_panel->active_self(), c.complete_shown);
    EXPECT_EQ(game().level_fail_panel->active_self(), c.fail_shown);
    EXPECT_EQ(h.store().get_int("coins") - coins, c.coins);
  }
}

TEST_F(GamePlayTest, EveryCompletionPaysAndProgressFollowsTheRule) {
  struct Case {
    const char* name;
    int mode, level;
    // Values written to the store before the level opens, such as progress from earlier play. Mode
    // 1 keeps its progress under "levels", mode 2 under "levels1" and mode 3 under "levels2".
    std::vector<std::pair<std::string, int>> stored;
    int completions;
    int coins;
    std::vector<std::pair<std::string, int>> progress;  // 0: the key stays absent
  };
  // Progress is the level after the one completed, capped at 10 and not lowered: level 3 with 7
  // stored stays at 7, since 4 is less, and level 12 with 5 stored gives 10, not 13. Payment
  // ignores progress, so two completions on top of 100 coins make 100 + 2 * 1500 = 3100.
  const Case cases[] = {
      {"fresh install, mode 2 level 1", 2, 1, {}, 1, 1500, {{"levels", 0}, {"levels1", 2}, {"levels2", 0}}},
      {"older level changes nothing", 1, 3, {{"levels", 7}}, 1, 1500, {{"levels", 7}}},
      {"level 9 opens level 10", 3, 9, {{"levels2", 9}}, 1, 1500, {{"levels2", 10}}},
      {"level 10 leaves 10", 3, 10, {{"levels2", 10}}, 1, 1500, {{"levels2", 10}}},
      {"never past 10", 1, 12, {{"levels", 5}}, 1, 1500, {{"levels", 10}}},
      {"a second call pays again", 2, 2, {{"coins", 100}}, 2, 3100, {{"levels1", 3}}},
      {"mode 0 pays and touches no progress", 0, 1, {}, 1, 1500, {{"levels", 0}, {"levels1", 0}, {"levels2", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The store outlives each scene, so coins and progress from the previous row have to go before
    // this row's values are written.
    h.store().delete_all();
    for (const auto& [key, value] : c.stored) h.store().set_int(key, value);
    select(c.mode, c.level, 1);
    open();
    // Drops what start-up logged, so the check for "Mode " below sees only what the completions
    // write.
    Log::clear();
    for (int k = 0; k < c.completions; ++k) play("LevelComplete");
    h.frames(1);
    EXPECT_EQ(h.store().get_int("coins"), c.coins);
    for (const auto& [key, value] : c.progress) {
      EXPECT_EQ(h.store().get_int(key), value) << key;
      // get_int gives 0 both for a stored zero and for a missing key; has_key is needed to show
      // that nothing was written.
      if (value == 0) {
        EXPECT_FALSE(h.store().has_key(key)) << key;
      }
    }
    EXPECT_EQ(Log::contains("Mode "), c.mode >= 1 && c.mode <= 3);
    EXPECT_EQ(Log::error_count(), 0);
  }
}

// ---- steering scheme -------------------------------------------------------------------------

TEST_F(GamePlayTest, SteeringAndArrowsSetTheSchemeTheStoreAndTheWheelBackground) {
  open();
  // Levels start on the steering wheel, so the arrows come first; that way both operations have
  // something to change.
  play("Buttons_Arrow");
  EXPECT_EQ(h.store().get_int("control"), 0);
  EXPECT_EQ(MobileControls::scheme(h.world), ControlScheme::touch_buttons);
  EXPECT_FALSE(game().steering_bg->active_self());

  Log::clear();
  play("Steering");
  EXPECT_TRUE(Log::contains("Switch Control"));
  EXPECT_EQ(h.store().get_int("control"), 1);
  EXPECT_EQ(MobileControls::scheme(h.world), ControlScheme::steering_wheel);
  EXPECT_TRUE(game().steering_bg->active_self());
}

TEST_F(GamePlayTest, ChangeControlTogglesOnTheStoredSchemeAndIgnoresOtherValues) {
  open();
  EXPECT_EQ(h.store().get_int("control"), 1) << "every level starts on the steering wheel";
  // Row order matters: the third row expects no change, so its scheme and background are those the
  // second row left behind.
  struct Case {
    int stored;
    int after;
    ControlScheme scheme;
    bool wheel_bg;
  };
  for (const Case& c : {Case{1, 0, ControlScheme::touch_buttons, false}, Case{0, 1, ControlScheme::steering_wheel, true},
                        Case{7, 7, ControlScheme::steering_wheel, true}}) {
    SCOPED_TRACE("stored " + std::to_string(c.stored));
    // Writes the store alone and leaves the live scheme as it is, which shows that ChangeControl
    // decides by the stored number. 1 turns into 0, 0 into 1, and 7 is left untouched.
    h.store().set_int("control", c.stored);
    play("ChangeControl");
    EXPECT_EQ(h.store().get_int("control"), c.after);
    EXPECT_EQ(MobileControls::scheme(h.world), c.scheme);
    EXPECT_EQ(game().steering_bg->active_self(), c.wheel_bg);
  }
}

// ---- pedals, sounds and speed buttons --------------------------------------------------------------

TEST_F(GamePlayTest, PedalAndArrowControlsSetTheVehicleDrag) {
  open();
  auto& body = *player().get_component<Rigidbody>();
  struct Case {
    const char* op;
    float drag;
  };
  for (const Case& c : {Case{"GasPress", 0.05f}, Case{"GasRelease", 0.35f}, Case{"ArrowButtonPress", 0.2f},
                        Case{"ArrowButtonRelease", 0.05f}}) {
    SCOPED_TRACE(c.op);
    // 0.9 matches none of the expected drags, so each operation has to write its own value.
    // Releasing an arrow gives 0.05, the same as pressing the gas, and not the 0.35 of a released
    // gas pedal.
    body.set_drag(0.9f);
    play(c.op);
    EXPECT_FLOAT_EQ(body.drag(), c.drag);
  }
}

TEST_F(GamePlayTest, EngineSoundAndHornPlayTheirSources) {
  open();
  play("EngineSound");
  play("HornPlay");
  // A second press must start the horn again; a toggle or a check for a sound already playing
  // would leave the count at 1.
  play("HornPlay");
  EXPECT_EQ(game().start_engine_message->play_count(), 1);
  EXPECT_EQ(game().horn->play_count(), 2);
}

TEST_F(GamePlayTest, SpeedButtonsStepByFiftyAndDisableThemselvesOnlyOnTheExactBounds) {
  struct Case {
    float from;
    const char* op;
    bool up_before, down_before;
    const char* label;
    bool up_after, down_after;
  };
  // A button goes off only when the new speed equals its bound, 500 or 30. 450 + 50 = 500 disables
  // the up button, but 480 + 50 = 530 passes the bound with no clamp and leaves both enabled. Each
  // step also turns the opposite button back on, as the rows starting with one disabled show. A
  // fraction stays in the label: 202.5 gives " 252.5".
  const Case cases[] = {
      {200, "SpeedUpButton", true, true, " 250", true, true},
      {450, "SpeedUpButton", true, true, " 500", false, true},
      {450, "SpeedUpButton", true, false, " 500", false, true},
      {480, "SpeedUpButton", true, true, " 530", true, true},
      {202.5f, "SpeedUpButton", true, true, " 252.5", true, true},
      {80, "SpeedDownButton", true, true, " 30", true, false},
      {80, "SpeedDownButton", false, true, " 30", true, false},
      {130, "SpeedDownButton", true, true, " 80", true, true},
      {100, "SpeedDownButton", true, true, " 50", true, true},
      {500, "SpeedDownButton", false, true, " 450", true, true},
      {30, "SpeedUpButton", true, false, " 80", true, true},
  };
  open();
  auto& up = *game().speed_up->get_component<Button>();
  auto& down = *game().speed_down->get_component<Button>();
  auto& vehicle = *player().get_component<VehicleController>();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " from " + std::to_string(c.from));
    // The speed is set on the vehicle itself, so the operation must work from the vehicle's
    // current value and not from a number remembered by the controller.
    vehicle.set_max_speed(c.from);
    up.set_enabled(c.up_before);
    down.set_enabled(c.down_before);
    play(c.op);
    EXPECT_EQ(game().speed_text->text, c.label);
    EXPECT_EQ(up.enabled(), c.up_after);
    EXPECT_EQ(down.enabled(), c.down_after);
  }
}

// ---- driving controls ------------------------------------------------------------------------

TEST_F(GamePlayTest, ControlActiveAndDisableSwitchTheOnScreenControlsAndDashboard) {
  open();
  play("ControlActive");
  EXPECT_TRUE(game().control_btns->active_self());
  EXPECT_TRUE(buttons().enabled());
  EXPECT_TRUE(dashboard().enabled());
  play("ControlDisable");
  EXPECT_FALSE(game().control_btns->active_self());
  EXPECT_FALSE(buttons().enabled());
  EXPECT_FALSE(dashboard().enabled());
}

TEST_F(GamePlayTest, EngineStartCallingGivesTheControlsReleasesTheVehicleAndHidesItsButton) {
  open();
  auto& body = *player().get_component<Rigidbody>();
  // Holds the body and shows the engine button by hand, so that their release and hiding further
  // down must come from EngineStartCalling.
  body.set_kinematic(true);
  game().engine_button->set_active(true);
  play("EngineStartCalling");
  EXPECT_FALSE(game().engine_button->active_self()) << "the engine runs: its button goes";
  EXPECT_TRUE(game().control_btns->active_self());
  EXPECT_TRUE(buttons().enabled());
  EXPECT_TRUE(dashboard().enabled());
  EXPECT_FALSE(body.is_kinematic());
  EXPECT_FLOAT_EQ(player().get_component<VehicleController>()->steer_assist, 0.02f);
}

// After a stop that hands nothing back (mode 2's boarding), starting the engine does: the
// stop camera and its door hint go and the chase camera drives again.
TEST_F(GamePlayTest, EngineStartCallingHandsBackTheChaseCameraAfterAStop) {
  open();
  // The three settings that follow recreate by hand what a stop leaves behind: stop camera on,
  // door hint shown, chase camera off. No passenger has to be boarded to test the hand-back.
  PlayerCollisionControl& registry = require_instance<PlayerCollisionControl>(h.world);
  registry.passenger_cam->set_active(true);
  registry.passenger_message->set_active(true);
  view_camera().set_enabled(false);
  play("EngineStartCalling");
  EXPECT_FALSE(registry.passenger_cam->active_self());
  EXPECT_FALSE(registry.passenger_message->active_self());
  EXPECT_TRUE(view_camera().enabled());
  EXPECT_TRUE(game().control_btns->active_self());
}

// ---- mirrors ------------------------------------------------------------------------------------

TEST_F(GamePlayTest, MirrorsFollowTheChaseCameraView) {
  open();
  struct Case {
    CameraView view;
    bool before, after;
  };
  // The cab view shows the mirrors and four views hide them. Third person leaves them as they
  // were, which is why it has two rows, one for each starting state.
  const Case cases[] = {
      {CameraView::in_cab, false, true},    {CameraView::wheel, true, false},      {CameraView::fixed, true, false},
      {CameraView::cinematic, true, false}, {CameraView::top, true, false},        {CameraView::third_person, true, true},
      {CameraView::third_person, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(camera_view_name(c.view));
    for (auto& m : game().mirror_camera) m->set_active(c.before);
    // No frame runs between the change of view and the check, so the mirrors must react within
    // set_view itself.
    chase().set_view(c.view);
    for (auto& m : game().mirror_camera) EXPECT_EQ(m->active_self(), c.after);
  }
}

TEST_F(GamePlayTest, CyclingFromTheCabStraightToThirdPersonLeavesTheMirrorsShown) {
  open();
  ChaseCamera& cam = chase();
  // With the four hiding views out of the cycle, next_view goes from the cab to third person
  // directly. Any of them in between would have switched the mirrors off.
  for (CameraView v : {CameraView::wheel, CameraView::fixed, CameraView::cinematic, CameraView::top})
    cam.set_view_enabled(v, false);
  cam.next_view();
  // An assertion that stops the test, because the mirror check at the end means nothing unless the
  // camera took exactly this path.
  ASSERT_EQ(cam.view(), CameraView::in_cab);
  cam.next_view();
  ASSERT_EQ(cam.view(), CameraView::third_person);
  for (auto& m : game().mirror_camera) EXPECT_TRUE(m->active_self());
}

TEST_F(GamePlayTest, AMissingMirrorIsLoggedAndTheCameraStillChangesView) {
  open();
  // Cuts the list down to its first entry. That mirror must still switch on and the missing one
  // must cost one log entry, without stopping the change of view.
  game().mirror_camera.resize(1);
  Log::clear();
  chase().set_view(CameraView::in_cab);
  EXPECT_EQ(chase().view(), CameraView::in_cab);
  EXPECT_TRUE(game().mirror_camera[0]->active_self());
  EXPECT_EQ(Log::error_count(), 1);
  EXPECT_TRUE(Log::contains("Mirror_camera"));
}

// ---- countdown to failure ------------------------------------------------------------------------

TEST_F(GamePlayTest, CountdownShowsEachDigitForTwoSecondsAndFailsSevenSecondsAfterActivation) {
  constexpr double dt = 0.25;
  open("gameplay.json", dt);
  Object& countdown = h.at("/LevelFailMessage");
  Object& three = h.at("/LevelFailMessage/Three");
  Object& two = h.at("/LevelFailMessage/Two");
  Object& one = h.at("/LevelFailMessage/One");
  // Activated after the opening frame, so the frame counts in the table start from zero here and
  // not from the load.
  countdown.set_active(true);

  struct Step {
    int frames;  // since activation
    bool three, two, one, failed;
  };
  // Each change is checked on the frame before it and on the frame itself. The digits start at 1,
  // 3 and 5 s and the failure comes at 7 s, which is 28 frames of 0.25 s.
  const Step steps[] = {
      {3, false, false, false, false},   // 0.75 s
      {4, true, false, false, false},    // 1 s
      {11, true, false, false, false},   // 2.75 s
      {12, false, true, false, false},   // 3 s
      {19, false, true, false, false},   // 4.75 s
      {20, false, false, true, false},   // 5 s
      {27, false, false, true, false},   // 6.75 s
      {28, false, false, false, true},   // 7 s
  };
  // The table holds totals, while frames() takes a number to add; going from 4 to 11 therefore
  // runs 7 more.
  int ran = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.frames * dt) + " s");
    h.frames(s.frames - ran, dt);
    ran = s.frames;
    EXPECT_EQ(three.active_self(), s.three);
    EXPECT_EQ(two.active_self(), s.two);
    EXPECT_EQ(one.active_self(), s.one);
    EXPECT_EQ(game().level_fail_panel->active_self(), s.failed);
    EXPECT_EQ(countdown.active_self(), !s.failed);
  }
}

// ---- the level-object registry's start-up ------------------------------------------------------------

TEST_F(GamePlayTest, RegistryStartUpShowsTheIndoorHudAndTheDrainingBarByModeAndLevel) {
  struct Case {
    int mode, level;
    bool count_image;
    float far_clip;
    bool bar;
  };
  // The count image and the shorter far clip of 600 depend on mode 2 at either level, while the
  // bar needs mode 3 and level 9 together; the rows for level 9 in modes 1 and 2 separate the two
  // conditions.
  const Case cases[] = {
      {1, 1, false, 1000, false}, {2, 1, true, 600, false}, {2, 9, true, 600, false},
      {3, 1, false, 1000, false}, {3, 9, false, 1000, true}, {1, 9, false, 1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " level " + std::to_string(c.level));
    select(c.mode, c.level, 1);
    open();
    // The world's slot for the registry must point to the component on the current player, since
    // each reopening creates a new one and an old reference would be dead.
    EXPECT_EQ(h.world.state<Ref<PlayerCollisionControl>>().get(), player().get_component<PlayerCollisionControl>());
    EXPECT_EQ(h.at("/Canvas/CountImage").active_self(), c.count_image);
    EXPECT_FLOAT_EQ(view_camera().far_clip, c.far_clip);
    EXPECT_EQ(fill_bar().active_self(), c.bar);
  }
}

}  // namespace
}  // namespace br::testing
