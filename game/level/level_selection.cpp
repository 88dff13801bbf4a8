// The per-mode level set-up, the body paint and LevelSelection's registration.
#include "game/level/level_selection.h"
#include "engine/core/require.h"

#include <array>

#include "engine/scene/registry.h"
#include "game/level/truck_load.h"
#include "game/state/selection.h"

namespace br {
namespace {
using Objects = std::vector<Ref<Object>> LevelSelection::*;

// Builds the chosen level out of one scene that holds the content of all levels. On waking, the
// script sets the scenery and queues select_level, which reads mode, level and vehicle from the
// shared selection, switches on the matching panel and content, places the body and starts the
// painting. The tables here carry the differences between modes and vehicles as member pointers,
// so the methods need no branch for each; a row is found by the mode or vehicle number less one.
struct ModeSetup {
  Objects content;
  Objects start_poses;
  bool carries_drop_point;
};
// Mode 2 is the row with false: its drop point is not attached to the body.
constexpr std::array<ModeSetup, 3> kModes{{
    {&LevelSelection::levels, &LevelSelection::player_pos, true},
    {&LevelSelection::levels_two, &LevelSelection::player_pos_two, false},
    {&LevelSelection::levels_three, &LevelSelection::player_pos_three, true},
}};

// Vehicles 1 and 3 share one body, 2 and 4 the other.
constexpr std::array<Ref<Object> TruckLoad::*, 4> kBodies{&TruckLoad::bus_1, &TruckLoad::bus_2, &TruckLoad::bus_1,
                                                          &TruckLoad::bus_2};

struct Paint {
  Ref<MeshRenderer> LevelSelection::*body;
  Ref<MeshRenderer> LevelSelection::*door;
  int material;
};
// Vehicles that share a body differ by material: 1 and 3 both paint body1 and door1, with
// materials 0 and 2.
constexpr std::array<Paint, 4> kPaint{{
    {&LevelSelection::body1, &LevelSelection::door1, 0},
    {&LevelSelection::body2, &LevelSelection::door2, 1},
    {&LevelSelection::body1, &LevelSelection::door1, 2},
    {&LevelSelection::body2, &LevelSelection::door2, 3},
}};
}  // namespace

void LevelSelection::on_awake() {
  if (selection(*this).mode == 1) {
    environment->set_active(true);
    environment3->set_active(false);
  }
  // Mode 2 matches neither test, so both sceneries keep their authored state.
  if (selection(*this).mode == 3) {
    environment3->set_active(true);
    environment->set_active(false);
  }
  world()->state<Ref<LevelSelection>>() = this;
  // Queued and not called directly, because select_level requires TruckLoad's instance, which may
  // not be published while objects are still waking.
  invoke("selectLevel", 0, [this] { select_level(); });
}

void LevelSelection::select_level() {
  const int m = selection(*this).mode;
  const int level = selection(*this).level_no;
  const ModeSetup& setup = at(kModes, m - 1);

  at(level_mode_panel, m - 1)->set_active(true);
  auto& content = this->*setup.content;
  // Everything in the mode's list goes off first, so the authored active states don't matter.
  // Level 9 of mode 3 then switches on levels_three entry 8.
  for (auto& entry : content) entry->set_active(false);
  at(content, level - 1)->set_active(true);

  Object& body = *(require_instance<TruckLoad>(*world()).*at(kBodies, selection(*this).car_number - 1));
  // Attached before the body is moved, so the drop point goes with it to the start pose.
  if (setup.carries_drop_point) sit_drop_point->set_parent(&body, true);
  body.set_active(true);
  const Object& pose = *at(this->*setup.start_poses, level - 1);
  body.set_position(pose.position());
  body.set_rotation(pose.rotation());

  start_sequence("TextureChange", texture_change());
}

Sequence LevelSelection::texture_change() {
  co_await wait(0);
  const Paint& paint = at(kPaint, selection(*this).car_number - 1);
  const MaterialRef& material = at(bus_material, paint.material);
  (this->*paint.body)->set_material(material);
  (this->*paint.door)->set_material(material);
}

namespace {
using L = LevelSelection;
// The registered name is spelt differently from the class, and lookups by name have to use the
// registered spelling.
const Registration<L> reg("LevelSeletion", [](TypeBuilder<L>& t) {
  t.field("levels", &L::levels)
      .field("levelsTwo", &L::levels_two)
      .field("levelsThree", &L::levels_three)
      .field("PlayerPos", &L::player_pos)
      .field("PlayerPosTwo", &L::player_pos_two)
      .field("PlayerPosThree", &L::player_pos_three)
      .field("LevelModePanel", &L::level_mode_panel)
      .field("Environment", &L::environment)
      .field("Environment3", &L::environment3)
      .instance_field("Instance")
      .field("Sit_Drop_Point", &L::sit_drop_point)
      .field("BusMaterial", &L::bus_material)
      .field("Body1", &L::body1)
      .field("Door1", &L::door1)
      .field("Body2", &L::body2)
      .field("Door2", &L::door2);
  t.op("selectLevel", &L::select_level);
});
}  // namespace

}  // namespace br
