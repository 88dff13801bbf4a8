// Monkey runs: random taps, back keys, driving, app switches and ad outcomes, with the
// saved-state and time-scale invariants checked after every event.
#pragma once

namespace br {
class Runtime;
// Returns 0 when every event kept the invariants; otherwise prints the seed and the event
// and returns 1.
int run_monkey(Runtime& runtime, unsigned seed, long events);
}  // namespace br
