// The delivery queue: due calls leave the queue before any of them runs, so a call may post
// new ones (they wait for the next frame) and a throwing call cannot stop the others.
#include "sdk/host/main_thread.h"

#include <algorithm>

#include "engine/core/log.h"

namespace br::sdk {
namespace {
// Real time accumulates frame by frame in floats; a call due at t runs in the frame reaching t.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

MainThreadQueue::MainThreadQueue(World& world) : world_(world) { world_.add_stage(this); }

MainThreadQueue::~MainThreadQueue() { world_.remove_stage(this); }

void MainThreadQueue::post(double delay_seconds, std::function<void()> call) {
  if (!call) return;
  items_.push_back({now() + std::max(0.0, delay_seconds), next_order_++, std::move(call)});
}

double MainThreadQueue::now() const { return world_.time().real_time; }

void MainThreadQueue::end_of_frame(World&) {
  const double t = now() + kTimeEpsilon;
  std::vector<Item> due, later;
  for (auto& item : items_) (item.due <= t ? due : later).push_back(std::move(item));
  items_ = std::move(later);
  if (due.empty()) return;
  std::sort(due.begin(), due.end(),
            [](const Item& a, const Item& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
  for (auto& item : due) {
    try {
      item.call();
    } catch (const std::exception& e) {
      Log::error(std::string("outside service event failed: ") + e.what());
    }
  }
}

}  // namespace br::sdk
