// Overlay painting and the pointer routing in front of the authored UI.
#include "engine/ui/ui_draw_overlay.h"

#include <cmath>

#include "engine/core/log.h"

namespace br {

float OverlayPainter::scale() const {
  Canvas reference;
  return canvas_scale(reference, width_, height_);
}

bool OverlayPainter::button(const UiRect& r) {
  regions_.push_back(r);
  for (const Tap& t : taps_)
    if (r.contains(t.x0, t.y0) && r.contains(t.x1, t.y1)) return true;
  return false;
}

bool OverlayPainter::held(const UiRect& r) const {
  return holding_ && r.contains(press_x_, press_y_) && r.contains(pointer_x_, pointer_y_);
}

int UiOverlays::add(UiOverlay overlay) {
  int token = next_token_++;
  overlays_[token] = std::move(overlay);
  return token;
}

bool UiOverlays::press(float x, float y) {
  holding_ = false;
  for (const UiRect& r : regions_)
    if (r.contains(x, y)) holding_ = true;
  press_x_ = pointer_x_ = x;
  press_y_ = pointer_y_ = y;
  return holding_;
}

void UiOverlays::move(float x, float y) {
  pointer_x_ = x;
  pointer_y_ = y;
}

void UiOverlays::release(float x, float y) {
  if (holding_) taps_.push_back({press_x_, press_y_, x, y});
  holding_ = false;
  move(x, y);
}

std::vector<OverlayShape> UiOverlays::paint(float width, float height) {
  OverlayPainter p(width, height);
  p.taps_ = std::move(taps_);
  taps_.clear();
  p.holding_ = holding_;
  p.press_x_ = press_x_, p.press_y_ = press_y_, p.pointer_x_ = pointer_x_, p.pointer_y_ = pointer_y_;
  // Copy: an overlay may remove itself (an ad closed by its own button).
  auto overlays = overlays_;
  for (auto& [token, fn] : overlays) {
    try {
      fn(p);
    } catch (const std::exception& e) {
      Log::error("UI overlay " + std::to_string(token) + " in draw: " + e.what());
    }
  }
  regions_ = std::move(p.regions_);
  return std::move(p.shapes_);
}

}  // namespace br
