// The vehicle showroom: refresh per vehicle and ownership, browsing to both ends, purchases
// at and around each price, the pop-up sequences, and faults that must not cost coins.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/state/saved_progress.h"
#include "tests/frontend/menu_scene.h"

using namespace br;
using br::testing::MenuScene;

namespace {

// Opens the menu over chosen coins and ownership keys, steps to a vehicle, and compares the screen
// and the saved values with what that vehicle should give. The current vehicle number in the
// selection decides which model, card, price and button the refresh shows, and expect_shows checks
// them together. Purchases are judged by the saved coins and ownership key as well as by the
// pop-up. Pop-up times are counted in frames, 120 for two seconds.
class Showroom : public MenuScene {
 protected:
  // Steps upwards only, and the car must be at most 4: increases stop there, so a higher number
  // would never end the loop. The presses tap, so a test that counts taps reads taps() after this.
  void browse_to(int car) {
    while (selection(h.world).car_number < car) call("CarNumberIncrease");
  }
  // The badge is the parent of the price text, so this cannot be used once that text has been
  // detached.
  Object& badge() { return *menu().car_coins->object().parent(); }
  // What the refresh shows for the current vehicle.
  void expect_shows(int car, bool owned, const std::string& price) {
    const Ref<Object> models[] = {menu().car1, menu().car2, menu().car3, menu().car4};
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(models[k]->active_self(), k == car - 1) << "vehicle " << car << ", model " << k + 1;
      EXPECT_EQ(menu().vehicle_cards[k]->active_self(), k == car - 1) << "vehicle " << car << ", card " << k + 1;
    }
    // The price is ignored for an owned vehicle, so callers may pass it either way.
    EXPECT_EQ(menu().car_coins->text, owned ? "" : price) << "vehicle " << car;
    EXPECT_EQ(badge().active_self(), !owned) << "vehicle " << car;
    EXPECT_EQ(shown(menu().select_button), owned) << "vehicle " << car;
    EXPECT_EQ(shown(menu().buy_button), !owned) << "vehicle " << car;
  }
};

TEST_F(Showroom, RefreshShowsPriceOrSelectByOwnership) {
  struct Case {
    int car;
    std::vector<std::pair<std::string, int>> stored;
    bool owned;
    const char* price;
  };
  // Vehicle 1 is owned with no key, and vehicles 2, 3 and 4 use Bus_1, Truck2 and Truck3. The last
  // row owns both neighbours of vehicle 3, which must not make 3 itself owned.
  const Case cases[] = {
      {1, {}, true, ""},
      {2, {}, false, "10000$"},
      {3, {}, false, "20000$"},
      {4, {}, false, "25000$"},
      {2, {{"Bus_1", 1}}, true, ""},
      {3, {{"Truck2", 1}}, true, ""},
      {4, {{"Truck3", 1}}, true, ""},
      {3, {{"Truck2", 2}}, false, "20000$"},  // only 1 means owned
      {4, {{"Truck3", -1}}, false, "25000$"},
      {3, {{"Bus_1", 1}, {"Truck3", 1}}, false, "20000$"},
  };
  for (const auto& c : cases) {
    open(c.stored);
    // For vehicle 1 this makes no step, so that case checks the screen as the menu's start leaves
    // it.
    browse_to(c.car);
    expect_shows(c.car, c.owned, c.price);
  }
}

TEST_F(Showroom, BrowsingToBothEnds) {
  struct Step {
    const char* operation;
    int car;
    bool left, right;
  };
  // One continuous walk, each step starting where the last one ended. The fourth and eighth
  // presses push against an end: the vehicle stays, yet both taps still sound.
  const Step steps[] = {
      {"CarNumberIncrease", 2, true, true},  {"CarNumberIncrease", 3, true, true},
      {"CarNumberIncrease", 4, true, false}, {"CarNumberIncrease", 4, true, false},
      {"CarNumberDecrease", 3, true, true},  {"CarNumberDecrease", 2, true, true},
      {"CarNumberDecrease", 1, false, true}, {"CarNumberDecrease", 1, false, true},
  };
  open();
  for (const auto& s : steps) {
    const int t = taps();
    call(s.operation);
    EXPECT_EQ(selection(h.world).car_number, s.car) << s.operation;
    // The left arrow is hidden at vehicle 1 and the right one at vehicle 4; in between both show.
    EXPECT_EQ(shown(menu().left), s.left) << s.operation << " to " << s.car;
    EXPECT_EQ(shown(menu().right), s.right) << s.operation << " to " << s.car;
    EXPECT_EQ(taps(), t + 2) << "the press and the refresh both tap";
    expect_shows(s.car, s.car == 1, s.car == 1 ? "" : std::to_string(vehicle_price(s.car)) + "$");
  }
}

TEST_F(Showroom, PurchasesAtAndAroundEachPrice) {
  struct Case {
    int car;
    std::vector<std::pair<std::string, int>> stored;
    bool bought;
    int coins_after;
  };
  // Each price is tried exactly, which sells and leaves 0, and one coin short, which changes
  // nothing saved. 10500 against 10000 shows that just the price is taken, leaving 500.
  const Case cases[] = {
      {2, {{"coins", 10000}}, true, 0},
      {2, {{"coins", 9999}}, false, 9999},
      {2, {{"coins", 10500}}, true, 500},
      {3, {{"coins", 20000}}, true, 0},
      {3, {{"coins", 19999}}, false, 19999},
      {4, {{"coins", 25000}}, true, 0},
      {4, {{"coins", 24999}}, false, 24999},
      {3, {{"coins", 20000}, {"Truck2", 2}}, true, 0},  // 2 is not owned: the price shows and it sells
      {4, {}, false, 0},
  };
  for (const auto& c : cases) {
    open(c.stored);
    browse_to(c.car);
    const char* key = ownership_key(c.car);
    // Taken before the purchase, so that a refused one can be shown to leave the key as it was. In
    // the Truck2 case the stored 2 must become 1.
    const int stored_key = h.store().get_int(key);
    const int t = taps();
    call("BuyMethod");
    const std::string what = "vehicle " + std::to_string(c.car) + " with " + std::to_string(c.coins_after);
    EXPECT_EQ(taps(), t) << what << ": no tap sound";
    EXPECT_EQ(h.store().get_int("coins"), c.coins_after) << what;
    EXPECT_EQ(h.store().get_int(key), c.bought ? 1 : stored_key) << what;
    EXPECT_EQ(shown(menu().pop_up_success), c.bought) << what;
    EXPECT_EQ(shown(menu().pop_up_enough), !c.bought) << what;
    expect_shows(c.car, c.bought, std::to_string(vehicle_price(c.car)) + "$");
    // The coin total is compared after one more frame, while the saved coins are compared straight
    // after the press.
    h.frames(1);
    EXPECT_EQ(menu().total_coins->text, "  " + std::to_string(c.coins_after)) << what;
  }
}

TEST_F(Showroom, BuyingVehicleOneDoesNothingAtAll) {
  // Enough for any vehicle here, so the missing purchase cannot be put down to a lack of coins.
  open({{"coins", 50000}});
  const int t = taps();
  call("BuyMethod");
  EXPECT_EQ(taps(), t);
  EXPECT_EQ(h.store().get_int("coins"), 50000);
  EXPECT_FALSE(shown(menu().pop_up_success));
  EXPECT_FALSE(shown(menu().pop_up_enough));
  // With no sequence running, nothing is left to change a pop-up in later frames either.
  EXPECT_EQ(menu().running_sequences(), 0);
}

TEST_F(Showroom, PopUpsShowForTwoSecondsOfGameTime) {
  struct Case {
    int coins;
    // A pointer to member, because each case loads the menu again and the pop-up has to be looked
    // up in the new one.
    Ref<Object> MainMenu::*popup;
  };
  const Case cases[] = {{10000, &MainMenu::pop_up_success}, {9999, &MainMenu::pop_up_enough}};
  for (const auto& c : cases) {
    open({{"coins", c.coins}});
    browse_to(2);
    call("BuyMethod");
    h.frames(119);
    EXPECT_TRUE(shown(menu().*c.popup)) << c.coins << ": one frame before 2 s";
    h.frames(1);
    EXPECT_FALSE(shown(menu().*c.popup)) << c.coins << ": at 2 s";
  }
}

TEST_F(Showroom, ASecondPressOverlapsTheFirstPopUp) {
  open({{"coins", 100}});
  browse_to(2);
  call("BuyMethod");
  // The first press hides the pop-up at frame 120 and the second, made at frame 60, at frame 180.
  // The sequences run side by side; a new press does not restart the earlier wait.
  h.frames(60);
  call("BuyMethod");
  h.frames(60);
  EXPECT_FALSE(shown(menu().pop_up_enough)) << "the first sequence hides what the second showed";
  // Shown again by hand, since the first sequence has already hidden it and the second one's
  // hiding could not be seen otherwise. It then lasts 59 frames, to 179, and goes at 180.
  menu().pop_up_enough->set_active(true);
  h.frames(59);
  EXPECT_TRUE(shown(menu().pop_up_enough));
  h.frames(1);
  EXPECT_FALSE(shown(menu().pop_up_enough));
  EXPECT_EQ(h.store().get_int("coins"), 100);
}

TEST_F(Showroom, ABoughtVehicleStaysOwnedWhenBrowsingAwayAndBack) {
  open({{"coins", 25000}});
  browse_to(4);
  call("BuyMethod");
  // Going to vehicle 3 and back makes the refresh work out ownership again, so the result does not
  // rest on what the purchase left on screen.
  call("CarNumberDecrease");
  call("CarNumberIncrease");
  expect_shows(4, true, "");
  EXPECT_EQ(h.store().get_int("Truck3"), 1);
  EXPECT_EQ(h.store().get_int("coins"), 0);
}

TEST_F(Showroom, ABrokenPriceBadgeCostsNoCoins) {
  open({{"coins", 10000}});
  browse_to(2);
  // The coins cover the price exactly, so the missing parent is what stops the sale. The fault has
  // to come before the coins or the key are written, or the player would pay for a purchase that
  // failed.
  menu().car_coins->object().set_parent(nullptr);
  call("BuyMethod");
  EXPECT_TRUE(Log::contains("MainMenu on 'Menu' in BuyMethod: CarCoins has no parent object"));
  EXPECT_EQ(h.store().get_int("coins"), 10000);
  EXPECT_NE(h.store().get_int("Bus_1"), 1);
}

TEST_F(Showroom, AVehicleNumberOutsideTheShowroomChangesNothingOnScreen) {
  open();
  // Set directly because browsing stops at 4. Vehicle 5 gives index 4, one past the last, and the
  // fault must come before any model or card is switched, so vehicle 1 stays fully shown.
  selection(h.world).car_number = 5;
  call("SelectCar");
  EXPECT_TRUE(Log::contains("MainMenu on 'Menu' in SelectCar: index 4 outside an array of 4"));
  expect_shows(1, true, "");
}

TEST_F(Showroom, LeavingAndComingBackKeepsTheShownVehicle) {
  open();
  call("MainMenuSelection", "play");
  browse_to(3);
  // Moving between panels keeps the vehicle number, unlike loading the menu scene again, which
  // sets it back to 1.
  call("truckSelection", "backfromtruck");
  call("MainMenuSelection", "play");
  EXPECT_EQ(selection(h.world).car_number, 3);
  expect_shows(3, false, "20000$");
}

}  // namespace
