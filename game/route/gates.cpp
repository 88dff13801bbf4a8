// The city door's opening and closing sequences, the barrier gate's states, and their
// registration. Depends on the registry's TurnLeft hint and the current selection.
#include "game/route/gates.h"
#include "engine/core/require.h"

#include "engine/physics/collider.h"
#include "engine/scene/registry.h"
#include "game/level/player_collision_control.h"
#include "game/route/route_support.h"
#include "game/state/selection.h"

namespace br {
namespace {
constexpr const char* kPlayerTag = "Player";
constexpr double kTurnHintSeconds = 3;

// The first city doors of mode 3 point the way on.
bool door_shows_turn_hint(const Selection& s) { return s.mode == 3 && (s.level_no == 1 || s.level_no == 2); }
}  // namespace

void DoorScript::on_trigger_enter(Collider& other) { start_sequence("OnTriggerEnter", open(&other.object())); }
void DoorScript::on_trigger_exit(Collider& other) { start_sequence("OnTriggerExit", close(&other.object())); }

Sequence DoorScript::open(Ref<Object> other) {
  if (!other->compare_tag(kPlayerTag)) co_return;
  play_state(object(), "CityDoorOpen");
  if (!door_shows_turn_hint(selection(*this))) co_return;
  require_instance<PlayerCollisionControl>(*world()).turn_left->set_active(true);
  co_await wait(kTurnHintSeconds);
  require_instance<PlayerCollisionControl>(*world()).turn_left->set_active(false);
}

// A collider gone before the next frame is a fault of this sequence alone.
Sequence DoorScript::close(Ref<Object> other) {
  co_await wait(0);
  if (other->compare_tag(kPlayerTag)) play_state(object(), "CityDoorClose");
}

void AnimationControl::on_trigger_enter(Collider& other) {
  if (!other.object().compare_tag(kPlayerTag)) return;
  barrier_up->play();
  play_state(object().child(0), "Salute");
  play_state(object().child(1), "GateUp");
}

void AnimationControl::on_trigger_exit(Collider& other) {
  if (!other.object().compare_tag(kPlayerTag)) return;
  play_state(object().child(0), "Idle");
  play_state(object().child(1), "GateDown");
}

namespace {
const Registration<DoorScript> door_reg("DoorScript", [](TypeBuilder<DoorScript>&) {});
const Registration<AnimationControl> gate_reg("AnimationControl", [](TypeBuilder<AnimationControl>& t) {
  t.field("barrierUp", &AnimationControl::barrier_up);
});
}  // namespace

}  // namespace br
