// The route reactions of PlayerCollisionControl, one timed sequence per tag, shared between
// the files that hold them. Each runs on the registry's instance (the player vehicle) and
// ends with it; `marker` is the object of the trigger volume the vehicle entered.
#pragma once
#include "engine/core/sequence.h"
#include "game/level/player_collision_control.h"

namespace br::reactions {

// Stops (stop_reactions.cpp)
Sequence pickup(PlayerCollisionControl& self, Ref<Object> marker);
Sequence drop(PlayerCollisionControl& self, Ref<Object> marker);
Sequence passenger_stop(PlayerCollisionControl& self, Ref<Object> marker);

// Mid-route scenes and the finish (scene_reactions.cpp)
Sequence mid_cut_scene(PlayerCollisionControl& self, Ref<Object> marker);
Sequence finish_point(PlayerCollisionControl& self, Ref<Object> marker);

}  // namespace br::reactions
