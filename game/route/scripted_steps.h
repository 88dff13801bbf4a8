// Scripted sequences as data: rows of steps that one interpreter plays, for the opening
// scenes and for the mode-3 door presses alike. A row may ask for a level and a count of
// door presses, read afresh when the row's turn comes. Depends on GamePlay, the level-object
// registry and the passenger walkers.
#pragma once
#include <vector>

#include "engine/core/script.h"
#include "game/level/game_play.h"
#include "game/level/player_collision_control.h"

namespace br {

// An object a step acts on: a field of GamePlay or of the registry, an entry of GamePlay's
// mode-1 messages, or a child of the object that plays the sequence (a cut-scene's set).
struct StepTarget {
  enum From { game, registry, message, set } from;
  Ref<Object> GamePlay::*game_field = nullptr;
  Ref<Object> PlayerCollisionControl::*registry_field = nullptr;
  int index = 0;
};
StepTarget in_game(Ref<Object> GamePlay::*field);
StepTarget in_registry(Ref<Object> PlayerCollisionControl::*field);
StepTarget message_entry(int entry);
StepTarget scene_set(int child);

struct Step {
  enum Kind {
    wait,           // `value` seconds of game time
    show,           // target
    hide,           // target
    chase_view,     // on when `value` is not 0
    far_clip,       // the chase view's far clipping distance: `value`
    open_door,      // "Open" on the door, then the door sound
    hold_vehicle,
    board,          // passenger `child` of the registry's Mode3_Passengers entry `group`
    alight,         // the same passenger gets off
    wheel_radius,   // registry field target's wheel collider: `value`
    max_speed,      // the player vehicle's: `value`
  } kind;
  StepTarget target = {};
  double value = 0;
  int group = 0, child = 0;
};

struct StepRow {
  int level = 0;  // 0: any level
  int press = 0;  // 0: any count of door presses
  std::vector<Step> steps;
};

// Plays every row whose level and press count hold when its turn comes; `owner` plays it
// and holds its sets.
Sequence play_rows(Script& owner, std::vector<StepRow> rows);

// Step builders, so tables read as the sequence they describe.
using Steps = std::vector<Step>;
Steps operator+(Steps a, const Steps& b);
Step pause_for(double seconds);
Step show(StepTarget t);
Step hide(StepTarget t);
Step chase_view(bool on);
Step board(int group, int child);
Step alight(int group, int child);

}  // namespace br
