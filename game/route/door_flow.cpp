// The door and boarding flow: GamePlay's DoorOpen and its mode-3 sequence PassengerMode3.
// A press acts on the count of presses in the level, the mode and the level only, never on
// the stop the vehicle stands at. Depends on the registry, the walkers and the selection.
#include <vector>

#include "game/level/game_play.h"
#include "engine/core/require.h"
#include "game/route/passenger_walker.h"
#include "game/level/player_collision_control.h"
#include "game/route/route_support.h"
#include "game/route/scripted_steps.h"
#include "game/state/selection.h"

namespace br {
namespace {
using P = PlayerCollisionControl;

// Modes 1 and 2: one pickup and one drop per level; stop index = level + offset.
struct StopFlow {
  int mode;
  int index_offset;
  bool hides_message;  // the first press hides PassengerMessage
};
constexpr StopFlow kStopFlows[] = {
    {1, -1, true},
    {2, 9, false},
};
constexpr int kFirstLevel = 1, kLastStopLevel = 10;
constexpr int kGroupSize = 4;  // children 0 to 3 of a group are its passengers here

// Mode 3: what a press does, by level.
struct Mode3Press {
  enum Action { alight_group, passenger_sequence };
  int level;
  bool first_press_only;
  bool opens_door;
  Action action;
  int group;  // alight_group: the Mode3_Passengers entry
};
constexpr Mode3Press kMode3Presses[] = {
    {2, true, true, Mode3Press::alight_group, 0},
    {4, true, true, Mode3Press::alight_group, 1},
    {5, false, true, Mode3Press::passenger_sequence, 0},
    {6, true, true, Mode3Press::passenger_sequence, 0},
    {7, false, false, Mode3Press::passenger_sequence, 0},
    {10, false, true, Mode3Press::passenger_sequence, 0},
};

// PassengerMode3's rows: at a level and press count, a run of steps.
constexpr double kBetweenPassengers = 1.5;
// Passengers in turn, 1.5 s apart.
Steps alight_in_turn(const std::vector<std::pair<int, int>>& seats) {
  Steps s;
  for (const auto& [group, child] : seats) {
    if (!s.empty()) s.push_back(pause_for(kBetweenPassengers));
    s.push_back(alight(group, child));
  }
  return s;
}
std::vector<std::pair<int, int>> seats(int group, int count) {
  std::vector<std::pair<int, int>> out;
  for (int k = 0; k < count; ++k) out.emplace_back(group, k);
  return out;
}
std::vector<std::pair<int, int>> operator+(std::vector<std::pair<int, int>> a, const std::vector<std::pair<int, int>>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
const Step kHideMessage = hide(in_registry(&P::passenger_message));
const Step kHideDoorButton = hide(in_game(&GamePlay::door_button));
const Step kOpenDoor{Step::open_door};
// The four passengers of a group board 1.5 s apart; then the message goes.
Steps board_group(int group) {
  Steps s;
  for (int k = 0; k < kGroupSize; ++k) {
    if (k > 0) s.push_back(pause_for(kBetweenPassengers));
    s.push_back(board(group, k));
  }
  s.push_back(kHideMessage);
  return s;
}

std::vector<StepRow> mode3_rows() {
  return {
      {5, 1, board_group(2)},
      {5, 2, board_group(3) + Steps{show(in_registry(&P::drop_point_level5))}},
      {5, 3, Steps{kHideDoorButton} + alight_in_turn(seats(2, 4) + seats(3, 2))},
      {6, 1, board_group(4)},
      {7, 1, board_group(5) + Steps{pause_for(2.5), kOpenDoor}},
      {7, 2, Steps{kOpenDoor} + alight_in_turn(seats(5, 4)) + Steps{kHideMessage}},
      {10, 1, board_group(6)},
      {10, 2, board_group(7) + Steps{show(in_registry(&P::drop_point_level10))}},
      {10, 3, Steps{kHideDoorButton} + alight_in_turn(seats(6, 4) + seats(7, 4))},
  };
}


P& registry(World& w) { return require_instance<PlayerCollisionControl>(w); }
Object& passenger(const Ref<Object>& group, int child) { return group->child(static_cast<std::size_t>(child)); }
Ref<Object> mode3_group(World& w, int entry) { return at(registry(w).mode3_passengers, entry); }

void alight_at_once(const Ref<Object>& group) {
  for (int k = 0; k < kGroupSize; ++k) switch_to_alighting(passenger(group, k));
}
}  // namespace

void GamePlay::door_open() {
  P& reg = registry(*world());
  reg.is_door_press = true;
  door_button_sound->play();
  door_button->set_active(false);
  const int n = ++door_presses(*world());
  const int mode = selection(*this).mode;
  const int level = selection(*this).level_no;

  for (const StopFlow& flow : kStopFlows) {
    if (flow.mode != mode || (n != 1 && n != 2)) continue;
    open_door(*world());
    if (level < kFirstLevel || level > kLastStopLevel) continue;
    const int i = level + flow.index_offset;
    if (n == 1) {
      at(reg.passenger_pick_up, i)->set_active(true);
      at(reg.dummy_pick_up_passenger, i)->set_active(false);
      at(reg.drop_point, i)->set_active(true);
      if (flow.hides_message) reg.passenger_message->set_active(false);
    } else {
      alight_at_once(at(reg.passenger_pick_up, i));
    }
  }

  if (mode != 3) return;
  for (const Mode3Press& press : kMode3Presses) {
    if (press.level != level || (press.first_press_only && n != 1)) continue;
    if (press.opens_door) open_door(*world());
    // The level and the count are read afresh at each row, so a press made while an
    // earlier row runs can let a later row of the same run follow.
    if (press.action == Mode3Press::alight_group)
      alight_at_once(mode3_group(*world(), press.group));
    else
      start_sequence("PassengerMode3", play_rows(*this, mode3_rows()));
  }
}

}  // namespace br
