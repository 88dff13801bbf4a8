// The instruction table, the panel's opening and closing, and Objective's registration.
#include "game/level/objective.h"
#include "engine/core/require.h"

#include <optional>

#include "engine/physics/rigidbody.h"
#include "engine/scene/registry.h"
#include "game/level/game_play.h"
#include "game/level/player_collision_control.h"
#include "game/level/typewriter.h"
#include "game/state/selection.h"

namespace br {
namespace {
// The entry of Instructions for a mode and level; none for levels past 10 of modes 1 and 3.
std::optional<int> instruction_entry(int mode, int level) {
  const bool authored_level = level >= 1 && level <= 10;
  if (mode == 1 && authored_level) return level - 1;
  if (mode == 2) return 10;
  if (mode == 3 && authored_level) return level + 10;
  return std::nullopt;
}
}  // namespace

void Objective::start() {
  world()->state<Ref<Objective>>() = this;
  objective_panel();
}

void Objective::objective_panel() {
  const auto entry = instruction_entry(selection(*this).mode, selection(*this).level_no);
  if (!entry) return;
  const std::string t = " " + at(instructions, *entry);
  objective_text->text = t;
  require_instance<Typewriter>(*world()).text = t;
}

// Holds the vehicle where it stands; EngineStartCalling releases it.
void Objective::disable_objective() {
  object().set_active(false);
  player_body(*world()).set_kinematic(true);
  require_instance<GamePlay>(*world()).objective_panel->set_active(false);
  engine_btn->set_active(true);
}

namespace {
const Registration<Objective> reg("Objective", [](TypeBuilder<Objective>& t) {
  t.field("ObjectiveText", &Objective::objective_text)
      .instance_field("Instance")
      .field("Instructions", &Objective::instructions)
      .field("EngineBtn", &Objective::engine_btn);
  t.op("ObjectivePanel", &Objective::objective_panel).op("DisableObjective", &Objective::disable_objective);
});
}  // namespace

}  // namespace br
