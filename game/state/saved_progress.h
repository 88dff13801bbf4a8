// Saved-settings keys and the rules that change them: the coin reward for a finished level,
// the progress rule per mode and vehicle purchase. Values live in the engine's store.
#pragma once
#include <string>

#include "engine/store/store.h"

namespace br {

class Component;

namespace keys {
inline constexpr const char* coins = "coins";
inline constexpr const char* control = "control";
inline constexpr const char* selected_truck = "SelectedTruck";
inline constexpr const char* ads_removed = "AdsRemoved";
}  // namespace keys

inline constexpr int kLevelReward = 1500;
inline constexpr int kHighestOpenedLevel = 10;

// "levels", "levels1", "levels2" for modes 1 to 3; nullptr for any other mode.
const char* progress_key(int mode);
// "Bus_1", "Truck2", "Truck3" for vehicles 2 to 4; nullptr for vehicle 1 and others.
const char* ownership_key(int car);
// 10000, 20000, 25000 for vehicles 2 to 4; 0 otherwise.
int vehicle_price(int car);

// `balance` plus `reward`, held at the largest int.
int add_coins(int balance, int reward);
// Pays the reward, then applies the progress rule of `mode` (with its "Mode n" log line).
void apply_level_completion(Store& store, int mode, int level);
// Takes the price and marks the vehicle owned when the balance covers it.
bool buy_vehicle(Store& store, int car);
bool vehicle_owned(const Store& store, int car);
// Level 1 is always open; level n of a mode when its progress value is at least n.
bool level_open(const Store& store, int mode, int level);

// The settings store of the component's world; a missing store is a script fault.
Store& settings(const Component& c);

}  // namespace br
