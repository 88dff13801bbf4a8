// Animator state switching and registration.
#include "engine/anim/animator.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/scene/registry.h"

namespace br {

// Keeps the name of the current state and a count of plays. Waking fills an empty state from
// default_state, without counting a play or checking it against the list, while play accepts only
// listed names.
void Animator::on_awake() {
  if (current_.empty()) current_ = default_state;
}

void Animator::play(std::string state) {
  if (std::find(states.begin(), states.end(), state) == states.end()) {
    Log::warning("Animator on '" + object().name() + "' has no state '" + state + "'");
    return;
  }
  current_ = std::move(state);
  // Playing the state that is already current counts again.
  ++plays_;
}

namespace {
const Registration<Animator> reg("Animator", [](TypeBuilder<Animator>& t) {
  t.field("states", &Animator::states)
      .field("defaultState", &Animator::default_state)
      .readonly("state", &Animator::state)
      .readonly("playCount", &Animator::play_count)
      .op("Play", &Animator::play);
});
}  // namespace

}  // namespace br
