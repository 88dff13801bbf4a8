// Commits the settings store's writes of a frame together at the frame's end, and makes
// the store the world's settings service.
#pragma once
#include "engine/core/world.h"
#include "engine/store/store.h"

namespace br {

class StoreStage : public FrameStage {
 public:
  StoreStage(World& world, Store& store) : world_(world), store_(store) {
    world_.add_stage(this);
    world_.set_service<Store>(&store_);
  }
  ~StoreStage() override {
    world_.remove_stage(this);
    world_.set_service<Store>(nullptr);
  }
  void end_of_frame(World&) override { store_.end_frame(); }

 private:
  World& world_;
  Store& store_;
};

}  // namespace br
