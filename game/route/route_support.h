// Small steps that the route events share: holding, releasing and placing the player
// vehicle, opening its door, the first dashboard of the scene, animation controllers.
// Depends on the level-object registry, GamePlay and the vehicle package.
#pragma once
#include <string>

#include "engine/core/object.h"

namespace br {

class Animator;
class World;

// The vehicle stands still under physics while held.
void hold_vehicle(World& w);
void release_vehicle(World& w);
// Shows the engine button when the vehicle's engine is off: a stop stopped it, and nothing
// but the player's press starts it again.
void offer_engine_start(World& w);
// Gives the vehicle the world position and rotation of `pose`.
void place_vehicle(World& w, const Object& pose);

// Plays "Open" on the vehicle's door.
void play_door_open(World& w);
// Plays "Open" on the door, then the door sound.
void open_door(World& w);

// Switches off the first dashboard display the scene holds.
void disable_dashboard(const World& world);

Animator& animator_of(const Object& o);
void play_state(const Object& o, const std::string& state);

// Whether seated passengers give the player the controls and the engine back: every level
// of mode 1, and levels 5, 6, 7 and 10 of mode 3.
bool boarding_returns_controls(World& w);

}  // namespace br
