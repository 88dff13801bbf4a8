// Commits the settings store's writes of a frame together at the frame's end, makes the store
// the world's settings service, and while saving fails shows the player a short notice over
// the UI (where a window draws overlays; headless the store's log line and save_error() say it).
// Depends on engine/core/world.h, engine/store/store.h and engine/ui/ui_draw_overlay.h.
#pragma once
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "engine/ui/ui_draw_overlay.h"

namespace br {

class StoreStage : public FrameStage {
 public:
  StoreStage(World& world, Store& store) : world_(world), store_(store) {
    world_.add_stage(this);
    world_.set_service<Store>(&store_);
  }
  ~StoreStage() override {
    hide_notice();
    world_.remove_stage(this);
    world_.set_service<Store>(nullptr);
  }
  void end_of_frame(World&) override {
    if (store_.end_frame())
      hide_notice();
    else
      show_notice();
  }

 private:
  void show_notice() {
    auto* layers = world_.service<UiOverlays>();
    if (!layers || layers == shown_on_) return;
    hide_notice();
    shown_on_ = layers;
    token_ = layers->add([](OverlayPainter& p) {
      const float s = p.scale();
      const UiRect band{p.width() / 2 - 260 * s, 12 * s, 520 * s, 44 * s};
      p.box(band, {0.55f, 0.08f, 0.05f, 0.85f}, 8 * s);
      p.label(band, "Progress cannot be saved", 24 * s, {1, 1, 1, 1});
    });
  }
  // Only while the overlays it was added to are still the world's: a closed window took them.
  void hide_notice() {
    if (shown_on_ && world_.service<UiOverlays>() == shown_on_) shown_on_->remove(token_);
    shown_on_ = nullptr;
  }

  World& world_;
  Store& store_;
  UiOverlays* shown_on_ = nullptr;
  int token_ = 0;
};

}  // namespace br
