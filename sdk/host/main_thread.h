// Main-thread delivery for the simulated outside services: every completion and event waits
// here until its moment in real time and runs at the end of a frame, in the order posted.
// Depends on engine/core/world.h (real time, frame stages).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/world.h"

namespace br::sdk {

class MainThreadQueue : public FrameStage {
 public:
  explicit MainThreadQueue(World& world);
  ~MainThreadQueue() override;
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;

  // Runs `call` at the end of the first frame whose real time reaches now + delay. A call
  // posted while calls are being delivered waits for the next frame's end.
  void post(double delay_seconds, std::function<void()> call);
  // Real seconds since the world started: the services' own clock.
  double now() const;
  std::size_t pending() const { return items_.size(); }

  void end_of_frame(World&) override;
  // Deliveries go on while the app is paused under a full-screen ad: the ad itself runs.
  bool runs_while_paused() const override { return true; }

 private:
  struct Item {
    double due;
    std::uint64_t order;
    std::function<void()> call;
  };
  World& world_;
  std::vector<Item> items_;
  std::uint64_t next_order_ = 0;
};

}  // namespace br::sdk
