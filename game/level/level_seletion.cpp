// The per-mode level set-up, the body paint and LevelSeletion's registration.
#include "game/level/level_seletion.h"
#include "engine/core/require.h"

#include <array>

#include "engine/scene/registry.h"
#include "game/level/truck_load.h"
#include "game/state/selection.h"

namespace br {
namespace {
using Objects = std::vector<Ref<Object>> LevelSeletion::*;

// Turns the current mode, level and vehicle numbers into active objects, a placed body and a
// paint. Control runs from on_awake through a queued selectLevel to the TextureChange sequence,
// and each step reads the shared selection afresh. Modes and vehicles are rows in constant tables
// of member pointers, which are applied to this script or to TruckLoad when needed. The numbers
// count from 1 and the rows from 0, so each lookup subtracts one.
struct ModeSetup {
  Objects content;
  Objects start_poses;
  bool carries_drop_point;
};
// Row order is the mode order: mode 3 reads row 2, which gives levelsThree, PlayerPosThree and an
// attached drop point.
constexpr std::array<ModeSetup, 3> kModes{{
    {&LevelSeletion::levels, &LevelSeletion::PlayerPos, true},
    {&LevelSeletion::levelsTwo, &LevelSeletion::PlayerPosTwo, false},
    {&LevelSeletion::levelsThree, &LevelSeletion::PlayerPosThree, true},
}};

// Vehicles 1 and 3 share one body, 2 and 4 the other.
constexpr std::array<Ref<Object> TruckLoad::*, 4> kBodies{&TruckLoad::Bus_1, &TruckLoad::Bus_2, &TruckLoad::Bus_1,
                                                          &TruckLoad::Bus_2};

struct Paint {
  Ref<MeshRenderer> LevelSeletion::*body;
  Ref<MeshRenderer> LevelSeletion::*door;
  int material;
};
// The pairs of body and door have to follow kBodies: vehicle 4 activates Bus_2 and so paints Body2
// and Door2, with material 3. A mismatch would paint the body that is not in use.
constexpr std::array<Paint, 4> kPaint{{
    {&LevelSeletion::Body1, &LevelSeletion::Door1, 0},
    {&LevelSeletion::Body2, &LevelSeletion::Door2, 1},
    {&LevelSeletion::Body1, &LevelSeletion::Door1, 2},
    {&LevelSeletion::Body2, &LevelSeletion::Door2, 3},
}};
}  // namespace

void LevelSeletion::on_awake() {
  if (selection(*this).mode == 1) {
    Environment->set_active(true);
    Environment3->set_active(false);
  }
  if (selection(*this).mode == 3) {
    Environment3->set_active(true);
    Environment->set_active(false);
  }
  // Published before selectLevel is queued, so the instance is already set when the level is
  // built.
  world()->state<Ref<LevelSeletion>>() = this;
  invoke("selectLevel", 0, [this] { selectLevel(); });
}

void LevelSeletion::selectLevel() {
  const int m = selection(*this).mode;
  const int level = selection(*this).level_no;
  // A mode outside 1 to 3 is a fault here, before a panel or any content is switched.
  const ModeSetup& setup = at(kModes, m - 1);

  at(LevelModePanel, m - 1)->set_active(true);
  auto& content = this->*setup.content;
  for (auto& entry : content) entry->set_active(false);
  at(content, level - 1)->set_active(true);

  Object& body = *(require_instance<TruckLoad>(*world()).*at(kBodies, selection(*this).car_number - 1));
  if (setup.carries_drop_point) Sit_Drop_Point->set_parent(&body, true);
  body.set_active(true);
  // Content and start poses are parallel lists: the same level less one indexes both, so a level
  // added to one needs an entry in the other.
  const Object& pose = *at(this->*setup.start_poses, level - 1);
  body.set_position(pose.position());
  body.set_rotation(pose.rotation());

  start_sequence("TextureChange", TextureChange());
}

Sequence LevelSeletion::TextureChange() {
  co_await wait(0);
  // The vehicle number is read after the wait, so the paint follows the selection as it stands
  // then.
  const Paint& paint = at(kPaint, selection(*this).car_number - 1);
  const MaterialRef& material = at(BusMaterial, paint.material);
  (this->*paint.body)->set_material(material);
  (this->*paint.door)->set_material(material);
}

namespace {
using L = LevelSeletion;
const Registration<L> reg("LevelSeletion", [](TypeBuilder<L>& t) {
  t.field("levels", &L::levels)
      .field("levelsTwo", &L::levelsTwo)
      .field("levelsThree", &L::levelsThree)
      .field("PlayerPos", &L::PlayerPos)
      .field("PlayerPosTwo", &L::PlayerPosTwo)
      .field("PlayerPosThree", &L::PlayerPosThree)
      .field("LevelModePanel", &L::LevelModePanel)
      .field("Environment", &L::Environment)
      .field("Environment3", &L::Environment3)
      .instance_field("Instance")
      .field("Sit_Drop_Point", &L::Sit_Drop_Point)
      .field("BusMaterial", &L::BusMaterial)
      .field("Body1", &L::Body1)
      .field("Door1", &L::Door1)
      .field("Body2", &L::Body2)
      .field("Door2", &L::Door2);
  // Registers the same method that on_awake queues, so calling it by name repeats the whole
  // set-up, painting included.
  t.op("selectLevel", &L::selectLevel);
});
}  // namespace

}  // namespace br
