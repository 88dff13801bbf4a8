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
constexpr int kVehicles = 4;

std::string price_label(int car) { return std::to_string(vehicle_price(car)) + "$"; }
}  // namespace

Object& MainMenu::price_badge() {
  Object* badge = CarCoins->object().parent();
  if (!badge) throw_fault("CarCoins has no parent object to serve as the price badge");
  return *badge;
}

void MainMenu::SelectCar() {
  tap();
  const int car = Selection::carNumber;
  const std::array<Object*, kVehicles> models{&*car1, &*car2, &*car3, &*car4};
  at(models, car - 1);  // a number outside 1 to 4 is a fault before anything changes
  for (int k = 0; k < kVehicles; ++k) {
    models[k]->set_active(k == car - 1);
    at(Specification, k)->set_active(k == car - 1);
  }
  if (vehicle_owned(settings(*this), car)) {
    CarCoins->text.clear();
    price_badge().set_active(false);
    SelectButton->set_active(true);
    BuyButton->set_active(false);
  } else {
    CarCoins->text = price_label(car);
    price_badge().set_active(true);
    BuyButton->set_active(true);
    SelectButton->set_active(false);
  }
}

void MainMenu::CarNumberIncrease() {
  tap();
  if (Selection::carNumber >= 1 && Selection::carNumber <= kVehicles - 1) {
    left->set_active(true);
    ++Selection::carNumber;
    if (Selection::carNumber == kVehicles) right->set_active(false);
  }
  SelectCar();
}

void MainMenu::CarNumberDecrease() {
  tap();
  if (Selection::carNumber >= 2 && Selection::carNumber <= kVehicles) {
    right->set_active(true);
    --Selection::carNumber;
    if (Selection::carNumber == 1) left->set_active(false);
  }
  SelectCar();
}

void MainMenu::BuyMethod() {
  const int car = Selection::carNumber;
  if (!ownership_key(car)) return;
  // Every object the success path touches is resolved first, so a broken reference can
  // never take the coins without showing the vehicle as bought.
  Text& label = *CarCoins;
  Object& badge = price_badge();
  Object& select = *SelectButton;
  Object& buy = *BuyButton;
  if (!buy_vehicle(settings(*this), car)) {
    start_sequence("NotEnoughLoad", NotEnoughLoad());
    return;
  }
  label.text.clear();
  badge.set_active(false);
  select.set_active(true);
  buy.set_active(false);
  start_sequence("successLoad", successLoad());
}

Sequence MainMenu::successLoad() {
  PopUpSuccess->set_active(true);
  co_await wait(2);
  PopUpSuccess->set_active(false);
}

Sequence MainMenu::NotEnoughLoad() {
  PopUpEnough->set_active(true);
  co_await wait(2);
  PopUpEnough->set_active(false);
}

void MainMenu::truckSelection(std::string command) {
  if (command == "select") {
    settings(*this).set_int(keys::selected_truck, Selection::i);
    tap();
    CarSelecitonPanel->set_active(false);
    ModeSelectionPanel->set_active(true);
    if (auto* ads = AdsController::instance(world())) ads->hide_rectangle_banner();
  } else if (command == "backfromtruck") {
    tap();
    CarSelecitonPanel->set_active(false);
    mainMenuPanel->set_active(true);
  }
}

}  // namespace br
