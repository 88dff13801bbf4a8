// The vehicle showroom of MainMenu: refresh, browsing, purchase and leaving the showroom.
// Prices, ownership keys and the purchase rule come from game/state/saved_progress.h.
#include <array>

#include "engine/core/world.h"
#include "game/ads/ads_controller.h"
#include "game/frontend/main_menu.h"
#include "game/state/saved_progress.h"
#include "game/state/selection.h"

namespace br {
namespace {
// Lets the player step through the vehicles, buy one, and move on to mode selection or back to the
// main menu. The arrow methods change car_number in the shared selection and then call select_car,
// which redraws models, cards, price and buttons from that number and the saved ownership. A
// purchase works on the same number and updates the price and buttons itself, without a second
// select_car. The number less one indexes both the models and the cards, so their order and this
// count have to agree.
constexpr int kVehicles = 4;

std::string price_label(int car) { return std::to_string(vehicle_price(car)) + "$"; }
}  // namespace

// The badge is reached through the price text's parent, so hiding it also hides whatever surrounds
// the text; a text without a parent is a fault.
Object& MainMenu::price_badge() {
  Object* badge = car_coins->object().parent();
  if (!badge) throw_fault("CarCoins has no parent object to serve as the price badge");
  return *badge;
}

void MainMenu::select_car() {
  tap();
  const int car = selection(*this).car_number;
  const std::array<Object*, kVehicles> models{&*car1, &*car2, &*car3, &*car4};
  at(models, car - 1);  // a number outside 1 to 4 is a fault before anything changes
  for (int k = 0; k < kVehicles; ++k) {
    models[k]->set_active(k == car - 1);
    at(vehicle_cards, k)->set_active(k == car - 1);
  }
  // Exactly one of the select and buy buttons is left active, and the price shows just for a
  // vehicle that is not yet owned.
  if (vehicle_owned(settings(*this), car)) {
    car_coins->text.clear();
    price_badge().set_active(false);
    select_button->set_active(true);
    buy_button->set_active(false);
  } else {
    car_coins->text = price_label(car);
    price_badge().set_active(true);
    buy_button->set_active(true);
    select_button->set_active(false);
  }
}

void MainMenu::car_number_increase() {
  tap();
  // From 3 the number becomes 4: the left arrow is shown and the right one hidden. At 4 nothing
  // moves, but select_car still redraws.
  if (selection(*this).car_number >= 1 && selection(*this).car_number <= kVehicles - 1) {
    left->set_active(true);
    ++selection(*this).car_number;
    if (selection(*this).car_number == kVehicles) right->set_active(false);
  }
  select_car();
}

void MainMenu::car_number_decrease() {
  tap();
  if (selection(*this).car_number >= 2 && selection(*this).car_number <= kVehicles) {
    right->set_active(true);
    --selection(*this).car_number;
    if (selection(*this).car_number == 1) left->set_active(false);
  }
  select_car();
}

void MainMenu::buy_method() {
  const int car = selection(*this).car_number;
  // A number without an ownership key ends here, before any coins or objects are touched.
  if (!ownership_key(car)) return;
  // Every object the success path touches is resolved first, so a broken reference can
  // never take the coins without showing the vehicle as bought.
  Text& label = *car_coins;
  Object& badge = price_badge();
  Object& select = *select_button;
  Object& buy = *buy_button;
  if (!buy_vehicle(settings(*this), car)) {
    start_sequence("NotEnoughLoad", not_enough_load());
    return;
  }
  label.text.clear();
  badge.set_active(false);
  select.set_active(true);
  buy.set_active(false);
  start_sequence("successLoad", success_load());
}

Sequence MainMenu::success_load() {
  pop_up_success->set_active(true);
  co_await wait(2);
  pop_up_success->set_active(false);
}

Sequence MainMenu::not_enough_load() {
  pop_up_enough->set_active(true);
  co_await wait(2);
  pop_up_enough->set_active(false);
}

// Commands are compared exactly, case included; a string other than these two does nothing.
void MainMenu::truck_selection(std::string command) {
  if (command == "select") {
    settings(*this).set_int(keys::selected_truck, selection(*this).truck);
    tap();
    car_selection_panel->set_active(false);
    mode_selection_panel->set_active(true);
    if (auto* ads = AdsController::instance(world())) ads->hide_rectangle_banner();
  } else if (command == "backfromtruck") {
    tap();
    car_selection_panel->set_active(false);
    main_menu_panel->set_active(true);
  }
}

}  // namespace br
