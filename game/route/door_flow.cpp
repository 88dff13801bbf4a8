// The door and boarding flow: GamePlay's DoorOpen and its mode-3 sequence PassengerMode3.
// A press acts on the count of presses in the level, the mode and the level only, never on
// the stop the vehicle stands at. Depends on the registry, the walkers and the selection.
#include <vector>

#include "game/level/game_play.h"
#include "engine/core/require.h"
#include "game/route/passenger_walker.h"
#include "game/level/player_collision_control.h"
#include "game/route/route_support.h"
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
struct Seat {
  int group, child;
};
struct DoorStep {
  enum Kind { board_group, alight_in_turn, pause, open, hide_door_button, hide_message, show } kind;
  int group = 0;                     // board_group
  std::vector<Seat> passengers = {};  // alight_in_turn
  double seconds = 0;                // pause
  Ref<Object> P::*target = nullptr;  // show
};
struct Mode3Row {
  int level, press;
  std::vector<DoorStep> steps;
};

DoorStep board(int group) { return {DoorStep::board_group, group}; }
DoorStep alight(std::vector<Seat> passengers) { return {DoorStep::alight_in_turn, 0, std::move(passengers)}; }
DoorStep pause(double seconds) { return {DoorStep::pause, 0, {}, seconds}; }
DoorStep show(Ref<Object> P::*target) { return {DoorStep::show, 0, {}, 0, target}; }
const DoorStep kOpenDoor{DoorStep::open};
const DoorStep kHideDoorButton{DoorStep::hide_door_button};
const DoorStep kHideMessage{DoorStep::hide_message};

std::vector<Seat> group_seats(int group, int count) {
  std::vector<Seat> out;
  for (int k = 0; k < count; ++k) out.push_back({group, k});
  return out;
}
std::vector<Seat> concat(std::vector<Seat> a, const std::vector<Seat>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<Mode3Row>& mode3_rows() {
  static const std::vector<Mode3Row> rows = {
      {5, 1, {board(2)}},
      {5, 2, {board(3), show(&P::drop_point_level5)}},
      {5, 3, {kHideDoorButton, alight(concat(group_seats(2, 4), group_seats(3, 2)))}},
      {6, 1, {board(4)}},
      {7, 1, {board(5), pause(2.5), kOpenDoor}},
      {7, 2, {kOpenDoor, alight(group_seats(5, 4)), kHideMessage}},
      {10, 1, {board(6)}},
      {10, 2, {board(7), show(&P::drop_point_level10)}},
      {10, 3, {kHideDoorButton, alight(concat(group_seats(6, 4), group_seats(7, 4)))}},
  };
  return rows;
}

constexpr double kBetweenPassengers = 1.5;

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
    if (press.action == Mode3Press::alight_group)
      alight_at_once(mode3_group(*world(), press.group));
    else
      start_sequence("PassengerMode3", passenger_mode3());
  }
}

// The level and the count are read afresh at each row, so a press made while an earlier
// row runs can let a later row of the same run follow.
Sequence GamePlay::passenger_mode3() {
  for (const Mode3Row& row : mode3_rows()) {
    if (selection(*this).level_no != row.level || door_presses(*world()) != row.press) continue;
    for (const DoorStep& step : row.steps) {
      switch (step.kind) {
        case DoorStep::board_group: {
          const Ref<Object> group = mode3_group(*world(), step.group);
          for (int k = 0; k < kGroupSize; ++k) {
            if (k > 0) co_await wait(kBetweenPassengers);
            board_passenger(passenger(group, k));
          }
          registry(*world()).passenger_message->set_active(false);
          break;
        }
        case DoorStep::alight_in_turn:
          for (std::size_t i = 0; i < step.passengers.size(); ++i) {
            if (i > 0) co_await wait(kBetweenPassengers);
            switch_to_alighting(passenger(mode3_group(*world(), step.passengers[i].group), step.passengers[i].child));
          }
          break;
        case DoorStep::pause:
          co_await wait(step.seconds);
          break;
        case DoorStep::open:
          open_door(*world());
          break;
        case DoorStep::hide_door_button:
          door_button->set_active(false);
          break;
        case DoorStep::hide_message:
          registry(*world()).passenger_message->set_active(false);
          break;
        case DoorStep::show:
          (registry(*world()).*step.target)->set_active(true);
          break;
      }
    }
  }
}

}  // namespace br
