// The step interpreter and the step builders.
#include "game/route/scripted_steps.h"

#include "engine/core/require.h"
#include "engine/core/world.h"
#include "engine/physics/wheel_collider.h"
#include "game/level/truck_load.h"
#include "game/route/passenger_walker.h"
#include "game/route/route_support.h"
#include "game/state/selection.h"
#include "vehicle/vehicle_controller.h"

namespace br {
namespace {

// Plays scripted sequences from tables: play_rows walks the rows in order, skips those whose
// conditions do not hold, and runs the steps of the others one after another. The builders only
// describe steps; a target stays a member pointer or an index until resolve turns it into an
// object, at the moment its step runs. A wait step is the only place where play_rows suspends
// itself.
Object& resolve(Script& owner, const StepTarget& t) {
  World& w = *owner.world();
  switch (t.from) {
    case StepTarget::game: return *(require_instance<GamePlay>(w).*t.game_field);
    case StepTarget::registry: return *(require_instance<PlayerCollisionControl>(w).*t.registry_field);
    case StepTarget::message: return *at(require_instance<GamePlay>(w).mode1_messages, t.index);
    case StepTarget::set: return owner.object().child(static_cast<std::size_t>(t.index));
  }
  throw_fault("a step names no object");
}

Object& mode3_passenger(World& w, int group, int child) {
  return at(require_instance<PlayerCollisionControl>(w).mode3_passengers, group)->child(static_cast<std::size_t>(child));
}

// Both conditions must hold, and 0 switches one off: {5, 2} plays only in level 5 at two presses,
// {0, 2} in any level at two.
bool row_holds(World& w, const StepRow& row) {
  return (row.level == 0 || selection(w).level_no == row.level) && (row.press == 0 || door_presses(w) == row.press);
}

}  // namespace

StepTarget in_game(Ref<Object> GamePlay::*field) { return {StepTarget::game, field}; }
// The members are filled in StepTarget's declaration order, so those before the one in use are
// padded with nullptr; reordering the struct breaks these builders.
StepTarget in_registry(Ref<Object> PlayerCollisionControl::*field) { return {StepTarget::registry, nullptr, field}; }
StepTarget message_entry(int entry) { return {StepTarget::message, nullptr, nullptr, entry}; }
StepTarget scene_set(int child) { return {StepTarget::set, nullptr, nullptr, child}; }

Steps operator+(Steps a, const Steps& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Step pause_for(double seconds) { return {Step::wait, {}, seconds}; }
Step show(StepTarget t) { return {Step::show, t}; }
Step hide(StepTarget t) { return {Step::hide, t}; }
Step chase_view(bool on) { return {Step::chase_view, {}, on ? 1.0 : 0.0}; }
Step board(int group, int child) { return {Step::board, {}, 0, group, child}; }
Step alight(int group, int child) { return {Step::alight, {}, 0, group, child}; }

// The rows are taken by value so that the coroutine keeps its own copy across waits; the owner is
// held by reference and must outlive the sequence.
Sequence play_rows(Script& owner, std::vector<StepRow> rows) {
  World& w = *owner.world();
  for (const StepRow& row : rows) {
    if (!row_holds(w, row)) continue;
    // The row was tested once, before its first step, so a door press during one of its waits does
    // not cut it short.
    for (const Step& step : row.steps) {
      switch (step.kind) {
        case Step::wait: co_await wait(step.value); break;
        case Step::show: resolve(owner, step.target).set_active(true); break;
        case Step::hide: resolve(owner, step.target).set_active(false); break;
        case Step::chase_view: chase_view_camera(w).set_enabled(step.value != 0); break;
        case Step::far_clip: chase_view_camera(w).far_clip = static_cast<float>(step.value); break;
        case Step::open_door: open_door(w); break;
        case Step::hold_vehicle: hold_vehicle(w); break;
        case Step::board: board_passenger(mode3_passenger(w, step.group, step.child)); break;
        case Step::alight: switch_to_alighting(mode3_passenger(w, step.group, step.child)); break;
        case Step::wheel_radius:
          require_component<WheelCollider>(resolve(owner, step.target)).set_radius(static_cast<float>(step.value));
          break;
        case Step::max_speed: player_controller(w).set_max_speed(static_cast<float>(step.value)); break;
      }
    }
  }
}

}  // namespace br
