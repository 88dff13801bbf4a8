// The countdown to failure and LevelFailCountdown's registration.
#include "game/level/level_fail_countdown.h"
#include "engine/core/require.h"

#include "engine/scene/registry.h"
#include "game/level/game_play.h"

namespace br {

// Shows three, two and one in turn from the object's first activation, then fails the level
// through GamePlay. The waits add up to 1 + 2 + 2 + 2 = 7 in game time.
void LevelFailCountdown::on_awake() { start_sequence("countdown", countdown()); }

Sequence LevelFailCountdown::countdown() {
  co_await wait(1);
  three->set_active(true);
  co_await wait(2);
  three->set_active(false);
  two->set_active(true);
  co_await wait(2);
  two->set_active(false);
  one->set_active(true);
  co_await wait(2);
  one->set_active(false);
  object().set_active(false);
  // Has no effect when the complete panel is already up, as level_fail then returns at once.
  require_instance<GamePlay>(*world()).level_fail();
}

namespace {
const Registration<LevelFailCountdown> reg("LevelFailMessageScript", [](TypeBuilder<LevelFailCountdown>& t) {
  t.field("Three", &LevelFailCountdown::three)
      .field("Two", &LevelFailCountdown::two)
      .field("One", &LevelFailCountdown::one);
});
}  // namespace

}  // namespace br
