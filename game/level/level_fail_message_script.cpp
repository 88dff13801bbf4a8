// The countdown to failure and LevelFailMessageScript's registration.
#include "game/level/level_fail_message_script.h"
#include "engine/core/require.h"

#include "engine/scene/registry.h"
#include "game/level/game_play.h"

namespace br {

// Runs a timed sequence of three objects, each shown for a wait of 2 and hidden before the next
// appears, after a first wait of 1. Activating the object is what starts it, and 7 in game time
// passes before it turns to GamePlay.
void LevelFailMessageScript::on_awake() { start_sequence("countdown", countdown()); }

Sequence LevelFailMessageScript::countdown() {
  co_await wait(1);
  Three->set_active(true);
  co_await wait(2);
  Three->set_active(false);
  Two->set_active(true);
  co_await wait(2);
  Two->set_active(false);
  One->set_active(true);
  co_await wait(2);
  One->set_active(false);
  // No co_await follows, so no wait lies between hiding this object and the call on GamePlay.
  object().set_active(false);
  require_instance<GamePlay>(*world()).LevelFail();
}

namespace {
const Registration<LevelFailMessageScript> reg("LevelFailMessageScript", [](TypeBuilder<LevelFailMessageScript>& t) {
  t.field("Three", &LevelFailMessageScript::Three)
      .field("Two", &LevelFailMessageScript::Two)
      .field("One", &LevelFailMessageScript::One);
});
}  // namespace

}  // namespace br
