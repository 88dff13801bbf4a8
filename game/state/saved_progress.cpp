// Coin, progress and purchase rules over the settings store.
#include "game/state/saved_progress.h"

#include <algorithm>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace br {

// Keeps coins, level progress and vehicle ownership as integers in the store, under keys chosen by
// mode or vehicle number. A null key marks a number with no stored value, and each rule tests for
// it before touching that entry. Finishing a level pays coins, which buy_vehicle spends, and
// raises the progress value that level_open compares with.
const char* progress_key(int mode) {
  switch (mode) {
    case 1: return "levels";
    case 2: return "levels1";
    case 3: return "levels2";
    default: return nullptr;
  }
}

const char* ownership_key(int car) {
  switch (car) {
    case 2: return "Bus_1";
    case 3: return "Truck2";
    case 4: return "Truck3";
    default: return nullptr;
  }
}

int vehicle_price(int car) {
  switch (car) {
    case 2: return 10000;
    case 3: return 20000;
    case 4: return 25000;
    default: return 0;
  }
}

// Saturates at the largest int: a balance near the top must not wrap to a debt.
int add_coins(int balance, int reward) {
  constexpr int kMost = std::numeric_limits<int>::max();
  // The limit is lowered by the reward instead of adding first, because the sum itself could
  // overflow.
  return balance > kMost - reward ? kMost : balance + reward;
}

void apply_level_completion(Store& store, int mode, int level) {
  store.set_int(keys::coins, add_coins(store.get_int(keys::coins), kLevelReward));
  const char* key = progress_key(mode);
  if (!key) return;
  Log::info("Mode " + std::to_string(mode));
  // The value is the highest opened level and only rises here: finishing level 3 turns 2 into 4
  // but leaves 6 alone, and finishing level 12 turns 5 into 10.
  int v = store.get_int(key);
  // Capped: completing a level above 9 must not open levels past 10.
  if (v < level + 1 && v <= kHighestOpenedLevel - 1) store.set_int(key, std::min(level + 1, kHighestOpenedLevel));
}

bool buy_vehicle(Store& store, int car) {
  // Vehicle 1 has no key, so it is refused here and its price of 0 never counts as a free
  // purchase.
  const char* key = ownership_key(car);
  if (!key) return false;
  int price = vehicle_price(car);
  int coins = store.get_int(keys::coins);
  if (coins < price) return false;
  store.set_int(keys::coins, coins - price);
  store.set_int(key, 1);
  return true;
}

bool vehicle_owned(const Store& store, int car) {
  const char* key = ownership_key(car);
  return key ? store.get_int(key) == 1 : car == 1;
}

bool level_open(const Store& store, int mode, int level) {
  if (level == 1) return true;
  const char* key = progress_key(mode);
  return key && store.get_int(key) >= level;
}

Store& settings(const Component& c) {
  World* w = c.world();
  Store* s = w ? w->service<Store>() : nullptr;
  if (!s) throw_fault("no settings store is open");
  return *s;
}

}  // namespace br
