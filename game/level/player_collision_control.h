// PlayerCollisionControl: carried by the player vehicle; the registry of the level objects
// that the gameplay controller, the objective panel and the route events work on, and the
// helpers that reach the player vehicle. Its trigger and collision hooks are the route
// reactions, defined with them in game/route. Depends on the engine and the vehicle package.
#pragma once
#include <string_view>
#include <vector>

#include "engine/core/script.h"
#include "game/level/player_collision_control_parts.h"

namespace br {

class Rigidbody;
class VehicleController;

class PlayerCollisionControl : public Script,
                               public VehicleObjects,
                               public StopObjects,
                               public RouteHints,
                               public Mode3Objects,
                               public AccidentObjects {
 public:
  void start() override;

  // Route events: each marker entered and each collider hit starts its own timed sequence
  // (game/route/marker_reactions.cpp).
  void on_trigger_enter(Collider& other) override;
  void on_collision_enter(Collider& other) override;
  // Whether a trigger volume with this tag starts a route reaction.
  static bool reacts_to(std::string_view tag);
};

// The player vehicle's rigid body and controller, through the registry's single instance.
Rigidbody& player_body(World& w);
VehicleController& player_controller(World& w);
// The draining bar of mode 3 level 9: the parent of ImageFill.
Object& fill_bar(World& w);

}  // namespace br
