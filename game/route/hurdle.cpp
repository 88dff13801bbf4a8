// The hurdle's hit sequence and registration. Every hit runs its own sequence; the failing
// one deactivates the hurdle, which ends the others still waiting.
#include "game/route/hurdle.h"
#include "engine/core/require.h"

#include "engine/physics/collider.h"
#include "engine/scene/registry.h"
#include "game/level/game_play.h"
#include "game/level/level_timer.h"

namespace br {

void Hurdle::start() { world()->state<Ref<Hurdle>>() = this; }

void Hurdle::on_collision_enter(Collider& other) { start_sequence("OnCollisionEnter", hit(&other.object())); }

// The counter is not bounded below: a hit at 0 or less still counts and fails again.
Sequence Hurdle::hit(Ref<Object> other) {
  if (!other->compare_tag("Player")) co_return;
  hurdle_clip->play();
  drive_carefully_text->set_active(true);
  require_instance<LevelTimer>(*world()).hit_counter -= 1;
  co_await wait(1);
  drive_carefully_text->set_active(false);
  if (require_instance<LevelTimer>(*world()).hit_counter > 0) co_return;
  require_instance<GamePlay>(*world()).control_btns->set_active(false);
  object().set_active(false);
  require_instance<GamePlay>(*world()).level_fail();
}

namespace {
const Registration<Hurdle> reg("Hurdle", [](TypeBuilder<Hurdle>& t) {
  t.field("DriveCarefullyText", &Hurdle::drive_carefully_text)
      .field("HurdleClip", &Hurdle::hurdle_clip)
      .instance_field("Instance");
});
}  // namespace

}  // namespace br
