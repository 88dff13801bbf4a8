// Scripts the benchmarks populate worlds with: a per-frame counter and a long sleeper.
#pragma once
#include "engine/core/world.h"

namespace br::bench {

// Adds one to a counter and the frame time to a sum, every frame.
struct FrameCounter : Script {
  long count = 0;
  double sum = 0;
  void update() override {
    ++count;
    sum += world()->time().delta;
  }
};

// A timed sequence that waits far longer than any run.
struct Sleeper : Script {
  Sequence sleep() { co_await wait(100000.0); }
  void start_sleeping() { start_sequence("sleep", sleep()); }
};

}  // namespace br::bench
