// The hurdle's hit sequence and registration. Every hit runs its own sequence; the failing
// one deactivates the hurdle, which ends the others still waiting.
#include "game/route/hurdle.h"

#include "engine/physics/collider.h"
#include "engine/scene/registry.h"
#include "game/level/game_play.h"
#include "game/level/timer_test.h"

namespace br {

void Hurdle::start() { Instance = this; }

void Hurdle::on_collision_enter(Collider& other) { start_sequence("OnCollisionEnter", hit(&other.object())); }

// The counter is not bounded below: a hit at 0 or less still counts and fails again.
Sequence Hurdle::hit(Ref<Object> other) {
  if (!other->compare_tag("Player")) co_return;
  HurdleClip->play();
  DriveCarefullyText->set_active(true);
  TimerTest::Instance->hitCounter -= 1;
  co_await wait(1);
  DriveCarefullyText->set_active(false);
  if (TimerTest::Instance->hitCounter > 0) co_return;
  GamePlay::Instance->ControlBtns->set_active(false);
  object().set_active(false);
  GamePlay::Instance->LevelFail();
}

namespace {
const Registration<Hurdle> reg("Hurdle", [](TypeBuilder<Hurdle>& t) {
  t.field("DriveCarefullyText", &Hurdle::DriveCarefullyText)
      .field("HurdleClip", &Hurdle::HurdleClip)
      .static_field("Instance", &Hurdle::Instance);
});
}  // namespace

}  // namespace br
