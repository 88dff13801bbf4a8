// The autopilot player: plays one level from the boot scene through the menu's real buttons
// (play, vehicle, select, mode, level) to the level's end, as a player would: it closes the
// objective panel, starts the engine, presses the door button at stops and drives the
// level's route. It prints each route event, the level's result and the saved coins and
// progress. Depends on the runtime, the game's scripts and the vehicle package's autopilot.
#pragma once
#include <functional>
#include <iosfwd>
#include <string>

#include "engine/scene/registry.h"

namespace br {

class Button;
class Runtime;
class World;

// The scene every level is played in.
inline constexpr const char* kGameplayScene = "Bus1_GamePlayScene";

// `rt` has booted (the boot scene is loaded). Returns 0 when the level was completed,
// 1 when it failed or did not end in time, 2 when the menu did not lead to it.
// `after_frame` runs after every frame (a window presents it there); the run stops early
// when the world is asked to quit.
int run_autoplay(Runtime& rt, int mode, int level, int car, const std::function<void()>& after_frame = {});

// The autopilot takes over the level the gameplay scene shows now and plays it to its end,
// writing its lines to `out`; returns the completions it saw (0: failed, not ended, not in a
// level, or driven already).
int finish_level(Runtime& rt, std::ostream& out, const std::function<void()>& after_frame = {});

// The first button shown and enabled whose bound calls include `component`.`operation`
// (with `argument`, when not null); nullptr when none.
Button* shown_button(World& world, const std::string& component, const std::string& operation, const json& argument = nullptr);

}  // namespace br
