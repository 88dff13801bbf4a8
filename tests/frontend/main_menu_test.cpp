// The main menu: start-up, per-frame steps, panel commands, back key, settings, links, exit.
// Runs the fixture menu scene in a harness; ad placements are skipped (no ad facade here).
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "vehicle/mobile_controls.h"
#include "tests/frontend/menu_scene.h"

using namespace br;
using br::testing::MenuScene;

namespace {

using Panel = Ref<Object> MainMenu::*;

// Drives the menu scene as a player would and checks panels, stored values, sounds and platform
// calls. MenuScene provides the harness h and the helpers: wake stops before the menu's start,
// open goes through it, call runs a menu operation by name, and taps counts tap sounds. Most
// operations act at once, while the coin label, volumes, back key and camera take effect in a
// frame, so those tests run h.frames before checking. Tests that loop over cases often open the
// menu again for each, so that one case cannot colour the next.
class Menu : public MenuScene {};

TEST_F(Menu, StartResetsTheSelectionAndShowsVehicleOne) {
  // Values a fresh menu would not have, so each check after open shows whether start reset the
  // value or kept it.
  selection(h.world).car_number = 3;
  selection(h.world).level_no = 7;
  selection(h.world).mode = 2;
  selection(h.world).truck = 5;
  Platform::of(h.world).set_target_frame_rate(60);
  open();
  EXPECT_EQ(selection(h.world).car_number, 1);
  EXPECT_EQ(selection(h.world).level_no, 1);
  EXPECT_EQ(selection(h.world).mode, 2) << "the mode survives a menu load";
  EXPECT_EQ(selection(h.world).truck, 0);
  EXPECT_EQ(Platform::of(h.world).target_frame_rate(), 0);
  EXPECT_TRUE(menu().music->is_playing());
  EXPECT_EQ(taps(), 1) << "the showroom refresh taps once";
  EXPECT_TRUE(shown(menu().car1));
  EXPECT_FALSE(shown(menu().car2));
  EXPECT_TRUE(shown(menu().select_button));
  EXPECT_FALSE(shown(menu().buy_button));
  EXPECT_EQ(menu().car_coins->text, "");
  // The first vehicle has nothing to its left, so only the right arrow is offered.
  EXPECT_FALSE(shown(menu().left));
  EXPECT_TRUE(shown(menu().right));
}

TEST_F(Menu, StartSetsTheTimeScaleBackToOne) {
  h.world.time().scale = 0;
  open();
  EXPECT_EQ(h.world.time().scale, 1);
}

TEST_F(Menu, CoinLabelIsTwoSpacesAndTheBalanceFromWakeOnAndEveryFrame) {
  struct Case {
    std::vector<std::pair<std::string, int>> stored;
    const char* label;
  };
  const Case cases[] = {{{}, "  0"}, {{{"coins", 1500}}, "  1500"}};
  for (const auto& c : cases) {
    wake(c.stored);
    EXPECT_EQ(menu().total_coins->text, c.label) << "on wake, before start";
  }
  open();
  h.store().set_int("coins", 777);
  // The new balance is stored but no frame has run, so the label still shows the 0 that open began
  // with, not the 1500 of the last case.
  EXPECT_EQ(menu().total_coins->text, "  0");
  h.frames(1);
  EXPECT_EQ(menu().total_coins->text, "  777");
}

TEST_F(Menu, PanelCommandsTapOnceAndSwitchPanels) {
  struct Case {
    const char* operation;
    const char* command;
    std::vector<Panel> shows, hides;
  };
  // Most commands are read together with the operation that receives them: truckSelection, for
  // example, has its own select and back commands.
  const Case cases[] = {
      {"MainMenuSelection", "play", {&MainMenu::car_selection_panel}, {&MainMenu::main_menu_panel}},
      {"MainMenuSelection", "setting", {&MainMenu::setting_panel}, {&MainMenu::main_menu_panel}},
      {"MainMenuSelection", "backfromsetting", {&MainMenu::main_menu_panel}, {&MainMenu::setting_panel}},
      {"MainMenuSelection", "backfrommodeselection", {&MainMenu::car_selection_panel}, {&MainMenu::mode_selection_panel}},
      {"MainMenuSelection", "backfromlevel", {&MainMenu::mode_selection_panel}, {&MainMenu::level_selection_panel}},
      {"MainMenuSelection", "exit", {&MainMenu::exit_panel}, {&MainMenu::main_menu_panel}},
      {"ExitSelection", "no", {&MainMenu::main_menu_panel}, {&MainMenu::exit_panel}},
      {"truckSelection", "select", {&MainMenu::mode_selection_panel}, {&MainMenu::car_selection_panel}},
      {"truckSelection", "backfromtruck", {&MainMenu::main_menu_panel}, {&MainMenu::car_selection_panel}},
  };
  open();
  for (const auto& c : cases) {
    // Puts the panels in the opposite state first, so that the command itself must both show and
    // hide; a panel that was already right would prove nothing.
    for (Panel p : c.shows) (menu().*p)->set_active(false);
    for (Panel p : c.hides) (menu().*p)->set_active(true);
    int before = taps();
    call(c.operation, c.command);
    EXPECT_EQ(taps(), before + 1) << c.command;
    for (Panel p : c.shows) EXPECT_TRUE(shown(menu().*p)) << c.command;
    for (Panel p : c.hides) EXPECT_FALSE(shown(menu().*p)) << c.command;
  }
  EXPECT_EQ(Log::error_count(), 0);
}

TEST_F(Menu, BackFromLevelHidesAllThreeLevelPages) {
  open();
  // The pages are forced on so that each one has to be hidden, whichever page the player was on.
  for (auto& page : menu().level_panel) page->set_active(true);
  call("MainMenuSelection", "backfromlevel");
  for (auto& page : menu().level_panel) EXPECT_FALSE(shown(page));
}

TEST_F(Menu, SelectStoresIUnderSelectedTruck) {
  open();
  // The 9 shows that select overwrites an older value, and the fallback of -1 below would give
  // away a missing key.
  h.store().set_int("SelectedTruck", 9);
  call("truckSelection", "select");
  EXPECT_EQ(h.store().get_int("SelectedTruck", -1), 0);
}

TEST_F(Menu, UnknownCommandsDoNothingAndPlayNothing) {
  struct Case {
    const char* operation;
    const char* command;
  };
  // Near misses of real commands: wrong case, a trailing space, a command that belongs to another
  // operation, and level names just outside or spelled unlike the accepted ones. Matching must be
  // exact, with no trimming and no reading of Level01 as Level1.
  const Case cases[] = {
      {"MainMenuSelection", "Play"},      {"MainMenuSelection", "play "},  {"MainMenuSelection", ""},
      {"MainMenuSelection", "steering"},  {"MainMenuSelection", "select"}, {"ExitSelection", "Yes"},
      {"ExitSelection", "exit"},          {"truckSelection", "Select"},    {"truckSelection", "play"},
      {"Modeselection", "outdoor"},       {"Modeselection", "Mode1"},      {"LevelsSelection", "level1"},
      {"LevelsSelection", "Level16"},     {"LevelsSelection", "Level0"},   {"LevelsSelection", "Level01"},
      {"LevelsSelection", "Level 1"},
  };
  open();
  const std::vector<Panel> panels = {&MainMenu::main_menu_panel,  &MainMenu::loading_panel,
                                     &MainMenu::level_selection_panel, &MainMenu::car_selection_panel,
                                     &MainMenu::setting_panel,   &MainMenu::exit_panel,
                                     &MainMenu::mode_selection_panel};
  // Records which of the seven panels are visible, in list order, so that one comparison catches a
  // change in any of them.
  auto state = [&] {
    std::vector<bool> s;
    for (Panel p : panels) s.push_back(shown(menu().*p));
    return s;
  };
  // Not the usual mode, so a refused Modeselection command that still reset it would be noticed.
  selection(h.world).mode = 2;
  const auto before = state();
  for (const auto& c : cases) {
    int t = taps();
    call(c.operation, c.command);
    EXPECT_EQ(taps(), t) << c.operation << " '" << c.command << "'";
    EXPECT_EQ(state(), before) << c.operation << " '" << c.command << "'";
  }
  EXPECT_EQ(selection(h.world).mode, 2);
  EXPECT_EQ(selection(h.world).level_no, 1);
  // No delayed step, such as a level load, may have been started by a refused command.
  EXPECT_EQ(menu().running_sequences(), 0);
  EXPECT_TRUE(h.store().all().empty());
  EXPECT_FALSE(h.world.quit_requested());
}

TEST_F(Menu, BackKeyOpensTheExitDialogOnlyFromTheMainMenu) {
  struct Case {
    const char* setup;
    bool opens;
  };
  const Case cases[] = {{"main menu", true}, {"settings", false}, {"showroom", false}, {"main menu under a hidden canvas", false}};
  for (const auto& c : cases) {
    open();
    const std::string setup = c.setup;
    if (setup == "settings") call("MainMenuSelection", "setting");
    if (setup == "showroom") call("MainMenuSelection", "play");
    // The panel stays active itself but is hidden through its parent, so the back key must go by
    // what is visible and not by the panel's own flag.
    if (setup == "main menu under a hidden canvas") menu().main_menu_panel->parent()->set_active(false);
    // Already false in the cases where the menu is hidden, so the check below asks for no change
    // there and for hiding only when the dialog opens.
    const bool main_before = shown(menu().main_menu_panel);
    const int t = taps();
    h.world.input().back_key = true;
    h.frames(1);
    EXPECT_EQ(shown(menu().exit_panel), c.opens) << c.setup;
    EXPECT_EQ(shown(menu().main_menu_panel), c.opens ? false : main_before) << c.setup;
    EXPECT_EQ(taps(), t) << c.setup << ": no tap sound";
  }
}

TEST_F(Menu, BackKeyActsInTheFrameItIsDownOnly) {
  open();
  h.frames(5);
  EXPECT_FALSE(shown(menu().exit_panel));
  h.world.input().back_key = true;
  h.frames(1);
  EXPECT_TRUE(shown(menu().exit_panel));
  call("ExitSelection", "no");
  // Had the press outlived its frame, these frames would open the exit dialog again.
  h.frames(2);
  EXPECT_TRUE(shown(menu().main_menu_panel)) << "the press is not repeated";
  EXPECT_FALSE(shown(menu().exit_panel));
}

TEST_F(Menu, ExitYesTapsAndQuits) {
  open();
  int t = taps();
  call("ExitSelection", "yes");
  EXPECT_EQ(taps(), t + 1);
  // Quitting is only a request noted in the world, so the test can go on and read it.
  EXPECT_TRUE(h.world.quit_requested());
}

TEST_F(Menu, LinksOpenTheirAuthoredAddresses) {
  struct Case {
    const char* operation;
    const char* command;  // nullptr: none
    const char* url;
    int taps;
  };
  const Case cases[] = {
      {"MainMenuSelection", "rateus", "https://example.com/store/busroute", 1},
      {"MainMenuSelection", "more", "https://example.com/store/developer", 1},
      {"MainMenuSelection", "policy", "https://example.com/privacy", 1},
      {"PromoLink1", nullptr, "https://example.com/promo/1", 0},
      {"PromoLink2", nullptr, "https://example.com/promo/2", 0},
      {"PromoLink3", nullptr, "https://example.com/promo/3", 0},
      {"PromoLink4", nullptr, "https://example.com/promo/4", 0},
      {"PromoLink5", nullptr, "https://example.com/promo/5", 0},
  };
  open();
  for (const auto& c : cases) {
    int t = taps();
    // The promo operations take no argument, which is passed as a JSON null.
    call(c.operation, c.command ? json(c.command) : json(nullptr));
    // Each case has an address of its own, so one left over from the case before cannot satisfy
    // this check.
    EXPECT_EQ(Platform::of(h.world).last_opened_url(), c.url) << c.operation;
    EXPECT_EQ(taps(), t + c.taps) << c.operation;
  }
  EXPECT_EQ(Log::error_count(), 0);
}

TEST_F(Menu, AMissingPromoLinkIsALoggedFaultNotACrash) {
  open();
  // Leaves indexes 0 and 1, so the third link's index 2 is the first one out of range.
  menu().promo_links.resize(2);
  call("PromoLink3");
  EXPECT_TRUE(Log::contains("MainMenu on 'Menu' in PromoLink3: index 2 outside an array of 2"));
}

TEST_F(Menu, SteeringSchemeCommandsStoreAndLogEachTime) {
  struct Case {
    const char* command;
    int control;
    ControlScheme before, scheme;
  };
  const Case cases[] = {{"Steering", 1, ControlScheme::touch_buttons, ControlScheme::steering_wheel},
                        {"Arrows", 0, ControlScheme::steering_wheel, ControlScheme::touch_buttons}};
  open();
  for (const auto& c : cases) {
    // Starts from the other scheme so that the command has something to change.
    MobileControls::set_scheme(h.world, c.before);
    Log::clear();
    int t = taps();
    call("MainMenuSelection", c.command);
    // Pressed a second time because a toggle would go back to the first scheme here.
    call("MainMenuSelection", c.command);
    EXPECT_EQ(taps(), t + 2);
    EXPECT_EQ(h.store().get_int("control", -1), c.control) << c.command;
    EXPECT_EQ(MobileControls::scheme(h.world), c.scheme) << c.command;
    const auto& lines = Log::history();
    // Counts only lines whose whole text is the command, so other log lines do not disturb the
    // result.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) { return l.text == c.command; }), 2)
        << c.command << " logs once per press, no toggle";
  }
}

TEST_F(Menu, VolumeOperationsTakeEffectOnTheNextFrameWithoutTapOrStore) {
  struct Case {
    const char* operation;
    json argument;
    float music, listener;
  };
  // The last two columns are the music and listener volumes after one frame; the one an operation
  // does not touch stays at 1. The 1.5 case shows that the menu does not clamp its argument.
  const Case cases[] = {
      {"updatevolume", 0.25f, 0.25f, 1},  {"updateAudioListner", 0.4f, 1, 0.4f},
      {"updatevolume", 1.5f, 1.5f, 1},    // passed on unchanged
      {"SoundOFF", nullptr, 1, 0},        {"SoundON", nullptr, 1, 1},
      {"MusicOFF", nullptr, 0, 1},        {"MusicON", nullptr, 1, 1},
  };
  for (const auto& c : cases) {
    open();
    const int t = taps();
    call(c.operation, c.argument);
    EXPECT_FLOAT_EQ(menu().music->volume, 1) << c.operation << ": not before the next frame";
    h.frames(1);
    EXPECT_FLOAT_EQ(menu().music->volume, c.music) << c.operation;
    EXPECT_FLOAT_EQ(AudioListener::of(h.world).volume, c.listener) << c.operation;
    EXPECT_EQ(taps(), t) << c.operation;
    EXPECT_TRUE(h.store().all().empty()) << c.operation;
  }
}

TEST_F(Menu, ResetSettingRestoresBothVolumesAndPutsTheMarksOnTheOnChoices) {
  open();
  call("SoundOFF");
  call("MusicOFF");
  h.frames(1);
  // Makes sure there is something to restore; otherwise the checks after the reset would pass even
  // if it did nothing.
  ASSERT_FLOAT_EQ(AudioListener::of(h.world).volume, 0);
  call("Reset_Setting");
  h.frames(1);
  EXPECT_FLOAT_EQ(AudioListener::of(h.world).volume, 1);
  EXPECT_FLOAT_EQ(menu().music->volume, 1);
  for (Panel pair : {&MainMenu::sound_buttons, &MainMenu::music_buttons}) {
    // In both pairs child 0 is the off choice and child 1 the on choice, and the first child of
    // each is its mark.
    EXPECT_FALSE((menu().*pair)->child(0).child(0).active_self());
    EXPECT_TRUE((menu().*pair)->child(1).child(0).active_self());
  }
}

TEST_F(Menu, SettingsChangedNoticeShowsForTwoSecondsOfGameTime) {
  open();
  call("SuccesChangedSettingMsg");
  EXPECT_TRUE(shown(menu().setting_changed_msg));
  h.frames(60);
  call("SuccesChangedSettingMsg");  // a second notice does not extend the first
  // 60 + 59 = 119 frames since the first notice, and its 2 s are 120.
  h.frames(59);
  EXPECT_TRUE(shown(menu().setting_changed_msg)) << "one frame before 2 s";
  h.frames(1);
  EXPECT_FALSE(shown(menu().setting_changed_msg)) << "at 2 s, though the second notice started later";
  // Shown again by hand because the first notice's timer has just hidden it. The second began at
  // frame 60 and is due at frame 180, 60 frames from here, so each call keeps its own timer.
  menu().setting_changed_msg->set_active(true);
  h.frames(59);
  EXPECT_TRUE(shown(menu().setting_changed_msg));
  h.frames(1);
  EXPECT_FALSE(shown(menu().setting_changed_msg)) << "the second hides it 2 s after its own start";
}

TEST_F(Menu, SettingsChangedNoticeCountsGameTime) {
  open();
  call("SuccesChangedSettingMsg");
  h.world.time().scale = 0;
  // More than 3 s of real time, so a timer on real time would have hidden the notice by now.
  h.frames(200);
  EXPECT_TRUE(shown(menu().setting_changed_msg));
  h.world.time().scale = 1;
  h.frames(120);
  EXPECT_FALSE(shown(menu().setting_changed_msg));
}

// The camera closes a fixed share of the remaining distance each frame, whatever the frame
// time, and takes the pose's rotation at once.
TEST_F(Menu, CameraClosesTheSameShareEveryFrameAndTakesThePoseRotationAtOnce) {
  wake();
  Object& cam = *menu().my_cam;
  // Gives the part of the distance closed in one frame: from 10 away to 9 away is 1 - 9/10 = 0.1.
  // The camera must not already be at the pose, or this would divide by zero.
  const auto share = [&](const Object& pose, double dt) {
    const float before = distance(cam.position(), pose.position());
    h.frames(1, dt);
    const float after = distance(cam.position(), pose.position());
    EXPECT_LT(angle_between(cam.rotation(), pose.rotation()), 0.01f);
    return 1 - after / before;
  };
  const float short_frame = share(*menu().poses[0], br::testing::Harness::kFrame);
  EXPECT_GT(short_frame, 0) << "the camera moves towards the pose";
  EXPECT_LT(short_frame, 1) << "and glides rather than jumps";

  // Makes the second pose the target, so the camera again has a distance to close.
  call("CarNumberIncrease");
  // The frame is many times longer than a usual one, so movement scaled by frame time would close
  // a clearly larger share.
  EXPECT_NEAR(share(*menu().poses[1], 0.25), short_frame, 1e-3) << "a long frame closes the same share";

  // What remains shrinks by the same factor each frame and never quite reaches zero in theory,
  // hence a tolerance. With a share of 0.05, for example, 400 frames leave 0.95^400 of the
  // distance, about a billionth.
  h.frames(400);
  EXPECT_LT(distance(cam.position(), menu().poses[1]->position()), 1e-3f);
}

}  // namespace
