// Mode and level choice, the lock display from saved progress, and the hand-over to the
// gameplay scene two seconds of game time after a level is chosen (a stub second scene).
#include <gtest/gtest.h>

#include <climits>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "tests/frontend/menu_scene.h"

using namespace br;
using br::testing::MenuScene;

namespace {

// Drives the loaded menu by operation names and compares the selection, panels, tap count and
// active scene with what each choice should give. A table of member pointers lets one check read
// the lock, button and done arrays of whichever mode is asked for. Choosing a level starts a wait
// measured in frames, 120 of them for two seconds, after which the gameplay scene becomes active,
// so checks on the menu's panels come before that. The chosen mode outlives a scene change, so a
// test that depends on it sets it itself.
constexpr const char* kGameplay = "Bus1_GamePlayScene";

class ModeLevel : public MenuScene {
 protected:
  // Entries of one mode's three arrays that show as open.
  struct Page {
    // Pointers to members rather than to the arrays themselves, so the table can be constant and
    // still be applied to the LevelLockImages of the latest load.
    std::vector<Ref<Object>> LevelLockImages::*locks;
    std::vector<Ref<Object>> LevelLockImages::*buttons;
    std::vector<Ref<Object>> LevelLockImages::*done;
  };
  // Indexed by mode - 1, since modes count from 1: mode 2 reads lock_image1, level_btns1 and
  // done_image1.
  static constexpr Page kPages[3] = {
      {&LevelLockImages::lock_image, &LevelLockImages::level_btns, &LevelLockImages::done_image},
      {&LevelLockImages::lock_image1, &LevelLockImages::level_btns1, &LevelLockImages::done_image1},
      {&LevelLockImages::lock_image2, &LevelLockImages::level_btns2, &LevelLockImages::done_image2},
  };
  static bool interactable(const Ref<Object>& o) { return o->get_component<Button>()->interactable; }

  // Checks that exactly the first `opened` entries are open and the rest are as authored.
  void expect_open(int mode, std::size_t opened, const std::string& what) {
    // The mode must be 1 to 3, as nothing here checks it before indexing.
    const Page& p = kPages[mode - 1];
    auto& l = locks();
    const auto& buttons = l.*p.buttons;
    // Each array is walked to its own length because the three may differ. With three opened on
    // mode 2's page, button 3 must be closed and lock 3 showing, while all three done pictures
    // show.
    for (std::size_t k = 0; k < buttons.size(); ++k)
      EXPECT_EQ(interactable(buttons[k]), k < opened) << what << ", button " << k;
    const auto& done = l.*p.done;
    for (std::size_t k = 0; k < done.size(); ++k) EXPECT_EQ(done[k]->active_self(), k < opened) << what << ", done " << k;
    const auto& lock_images = l.*p.locks;
    for (std::size_t k = 0; k < lock_images.size(); ++k)
      EXPECT_EQ(lock_images[k]->active_self(), k >= opened) << what << ", lock " << k;
  }
};

TEST_F(ModeLevel, ChoosingAModeShowsItsPageOnly) {
  struct Case {
    const char* command;
    int mode;
  };
  const Case cases[] = {{"Outdoor", 1}, {"Indoor", 2}, {"ExtraDoor", 3}};
  for (const auto& c : cases) {
    open();
    // No command gives mode 0, so a mode left by the previous case cannot pass for the one being
    // chosen.
    selection(h.world).mode = 0;
    call("truckSelection", "select");
    // Read after the truck selection, so that the one extra tap counted below belongs to the mode
    // choice alone.
    const int t = taps();
    call("Modeselection", c.command);
    EXPECT_EQ(selection(h.world).mode, c.mode) << c.command;
    EXPECT_EQ(selection(h.world).level_no, 1) << c.command << " leaves the level alone";
    EXPECT_EQ(taps(), t + 1) << c.command;
    EXPECT_TRUE(shown(menu().level_selection_panel)) << c.command;
    EXPECT_FALSE(shown(menu().mode_selection_panel)) << c.command;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(shown(menu().level_panel[k]), k == c.mode - 1) << c.command << ", page " << k;
  }
}

TEST_F(ModeLevel, BackFromALevelPageAndAnotherModeShowsOnlyThatPage) {
  open();
  call("Modeselection", "Indoor");
  call("MainMenuSelection", "backfromlevel");
  EXPECT_TRUE(shown(menu().mode_selection_panel));
  EXPECT_FALSE(shown(menu().level_selection_panel));
  call("Modeselection", "ExtraDoor");
  EXPECT_EQ(selection(h.world).mode, 3);
  // Mode 3's page has index 2. Page 1, shown by the earlier Indoor choice, must not remain beside
  // it.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(shown(menu().level_panel[k]), k == 2) << "page " << k;
}

TEST_F(ModeLevel, ChoosingALevelShowsTheLoadingPanelAndLoadsTheGameplaySceneAtTwoSeconds) {
  struct Case {
    const char* command;
    int level;
  };
  const Case cases[] = {{"Level1", 1}, {"Level7", 7}, {"Level15", 15}};
  for (const auto& c : cases) {
    open();
    call("Modeselection", "Outdoor");
    const int t = taps();
    call("LevelsSelection", c.command);
    EXPECT_EQ(selection(h.world).level_no, c.level) << c.command;
    EXPECT_EQ(taps(), t + 1) << c.command;
    EXPECT_TRUE(shown(menu().loading_panel)) << c.command;
    EXPECT_FALSE(shown(menu().level_selection_panel)) << c.command;
    // Checked through the hierarchy because the page is hidden by its parent panel, whatever its
    // own active flag says.
    EXPECT_FALSE(menu().level_panel[0]->active_in_hierarchy()) << c.command << ": the page goes with its container";
    // At 60 frames a second, 119 frames are about 1.98 s, so the next frame is the first on which
    // the load may show.
    h.frames(119);
    EXPECT_EQ(h.scenes.active_name(), "MainMenu") << c.command << ": one frame before 2 s";
    EXPECT_TRUE(menu().loading_panel->active_in_hierarchy()) << c.command;
    h.frames(1);
    EXPECT_EQ(h.scenes.active_name(), kGameplay) << c.command << ": at 2 s";
    // Read again in the new scene: the choice has to survive the change of scene.
    EXPECT_EQ(selection(h.world).level_no, c.level);
    EXPECT_EQ(selection(h.world).mode, 1);
  }
}

TEST_F(ModeLevel, TheLoadWaitsGameTimeSoAPausedClockDelaysIt) {
  open();
  call("LevelsSelection", "Level3");
  h.world.time().scale = 0;  // as the ad countdown holds it
  // These 300 frames would be five seconds on a running clock. None may count, so the full 120
  // frames are still needed after the scale returns to 1.
  h.frames(300);
  EXPECT_EQ(h.scenes.active_name(), "MainMenu");
  h.world.time().scale = 1;
  h.frames(119);
  EXPECT_EQ(h.scenes.active_name(), "MainMenu");
  h.frames(1);
  EXPECT_EQ(h.scenes.active_name(), kGameplay);
}

TEST_F(ModeLevel, LockDisplayOpensOneEntryLessThanTheStoredProgress) {
  // Mode 1's page has ten entries (levels 2 to 11).
  struct Case {
    int stored;
    std::size_t opened;
  };
  // Opened is stored - 1, held between 0 and 10: stored 5 opens four entries, levels 2 to 5, and
  // 12 would give 11 but stops at 10. INT_MAX checks that the count does not overflow.
  const Case cases[] = {{0, 0}, {1, 0}, {-3, 0}, {2, 1}, {5, 4}, {10, 9}, {11, 10}, {12, 10}, {99, 10}, {INT_MAX, 10}};
  for (const auto& c : cases) {
    open({{"levels", c.stored}});
    const std::string what = "stored " + std::to_string(c.stored);
    expect_open(1, c.opened, what);
    // Only mode 1's key was stored, so the other pages must stay closed whatever its value.
    expect_open(2, 0, what + ", mode 2");
    expect_open(3, 0, what + ", mode 3");
  }
  EXPECT_EQ(Log::error_count(), 0);
}

TEST_F(ModeLevel, LockDisplayReadsEachModesOwnKeyAndStopsAtTheShortestArray) {
  // Mode 2's page: four buttons and lock images but only three open pictures.
  open({{"levels1", 10}, {"levels2", 3}});
  expect_open(1, 0, "mode 1");
  // Progress 10 would open nine entries, but the shortest array has three, so the fourth button
  // stays closed too. Mode 3 has room for its 3 - 1 = 2.
  expect_open(2, 3, "mode 2");
  expect_open(3, 2, "mode 3");
  EXPECT_EQ(Log::error_count(), 0);
}

TEST_F(ModeLevel, LockDisplayNeverLocksAgain) {
  open({{"levels", 10}});
  const OpInfo* unlock = Registry::get().find("LevelLockImages")->op("unlock");
  // Called directly because call() reaches only MainMenu operations. Progress 2 by itself would
  // open one entry, so the nine opened by the stored 10 show that nothing is closed again.
  call_operation(locks(), *unlock, 2);
  expect_open(1, 9, "after unlock(2)");
}

TEST_F(ModeLevel, OnlyOpenLevelButtonsCanBeTapped) {
  open({{"levels", 2}});
  call("Modeselection", "Outdoor");
  // Entry k stands for level k + 2, as level 1 has no entry. Stored progress 2 therefore opens
  // buttons[0] and leaves buttons[1] closed.
  auto& buttons = locks().level_btns;
  EXPECT_FALSE(buttons[1]->get_component<Button>()->click()) << "level 3 is locked";
  EXPECT_EQ(selection(h.world).level_no, 1);
  EXPECT_FALSE(shown(menu().loading_panel));
  EXPECT_TRUE(buttons[0]->get_component<Button>()->click()) << "level 2 is open";
  EXPECT_EQ(selection(h.world).level_no, 2);
  EXPECT_TRUE(shown(menu().loading_panel));
}

TEST_F(ModeLevel, ReturningFromALevelShowsVehicleOneAndTheNewProgress) {
  // Exactly the price of vehicle 3, reached by two increases, so the total shown after the return
  // is 0.
  open({{"coins", 20000}});
  call("MainMenuSelection", "play");
  call("CarNumberIncrease");
  call("CarNumberIncrease");
  call("BuyMethod");
  call("truckSelection", "select");
  call("Modeselection", "Indoor");
  call("LevelsSelection", "Level4");
  h.seconds(2);
  ASSERT_EQ(h.scenes.active_name(), kGameplay);
  EXPECT_EQ(selection(h.world).car_number, 3);

  // Progress 5 would open four entries, but mode 2 has three done pictures, hence the 3 expected
  // at the end.
  h.store().set_int("levels1", 5);  // as finishing level 4 leaves it
  h.scenes.load("MainMenu");
  h.frames(2);  // the load at the end of the first, the menu's start in the second
  ASSERT_EQ(h.scenes.active_name(), "MainMenu");
  // The vehicle and level go back to 1 when the menu starts again, while the mode keeps the value
  // chosen before.
  EXPECT_EQ(selection(h.world).car_number, 1);
  EXPECT_EQ(selection(h.world).level_no, 1);
  EXPECT_EQ(selection(h.world).mode, 2);
  EXPECT_TRUE(shown(menu().car1));
  EXPECT_FALSE(shown(menu().car3));
  EXPECT_TRUE(shown(menu().main_menu_panel));
  EXPECT_EQ(menu().total_coins->text, "  0");
  expect_open(2, 3, "mode 2 after the level");
}

}  // namespace
