// Overlay painting and the pointer routing in front of the authored UI.
#include "engine/ui/ui_draw_overlay.h"

#include <cmath>

#include "engine/core/log.h"

namespace br {

// Runs the overlay functions, records what they draw and cover, and routes the pointer by the
// regions the last paint left behind. A press looks up its owner among those regions, and the
// release queues a tap with both end points. The next paint hands that tap to the painter, where
// button() matches it, so a tap takes effect one paint after its release.
float OverlayPainter::scale() const {
  Canvas reference;
  return canvas_scale(reference, width_, height_);
}

// The region is recorded whether or not a tap came, so the button also covers what lies below it.
// Both ends of the tap must lie in `r`, and the overlay must be the one that took the press.
bool OverlayPainter::button(const UiRect& r, std::string name) {
  regions_.push_back({token_, r});
  buttons_.emplace_back(std::move(name), r);
  for (const Tap& t : taps_)
    if (t.token == token_ && r.contains(t.x0, t.y0) && r.contains(t.x1, t.y1)) return true;
  return false;
}

bool OverlayPainter::held(const UiRect& r) const {
  return holding_ && r.contains(press_x_, press_y_) && r.contains(pointer_x_, pointer_y_);
}

int UiOverlays::add(UiOverlay overlay, std::string name) {
  int token = next_token_++;
  if (name.empty()) name = "overlay " + std::to_string(token);
  overlays_[token] = {std::move(name), std::move(overlay)};
  return token;
}

bool UiOverlays::press(float x, float y) {
  // Tokens start at 1, so 0 can stand for no holder.
  holder_ = 0;
  // Regions come in painting order: the last one under the point is on top.
  for (const auto& r : regions_)
    if (r.rect.contains(x, y)) holder_ = r.token;
  holding_ = holder_ != 0;
  press_x_ = pointer_x_ = x;
  press_y_ = pointer_y_ = y;
  return holding_;
}

void UiOverlays::move(float x, float y) {
  pointer_x_ = x;
  pointer_y_ = y;
}

void UiOverlays::release(float x, float y) {
  if (holding_) taps_.push_back({holder_, press_x_, press_y_, x, y});
  holding_ = false;
  holder_ = 0;
  move(x, y);
}

std::string UiOverlays::layer_at(float x, float y) const {
  int token = 0;
  for (const auto& r : regions_)
    if (r.rect.contains(x, y)) token = r.token;
  // The regions date from the last paint, so an overlay removed since then is not found and the
  // name is empty.
  auto it = overlays_.find(token);
  return it == overlays_.end() ? std::string() : it->second.name;
}

std::vector<OverlayShape> UiOverlays::paint(float width, float height) {
  painted_width_ = width;
  painted_height_ = height;
  OverlayPainter p(width, height);
  p.taps_ = std::move(taps_);
  // Emptied so that a tap reaches a single paint and does not fire its button again in the next.
  taps_.clear();
  p.holding_ = holding_;
  p.press_x_ = press_x_, p.press_y_ = press_y_, p.pointer_x_ = pointer_x_, p.pointer_y_ = pointer_y_;
  layers_.clear();
  // Copy: an overlay may remove itself (an ad closed by its own button).
  auto overlays = overlays_;
  for (auto& [token, entry] : overlays) {
    p.token_ = token;
    // These counts mark where this overlay's own entries begin in the shared lists.
    const std::size_t regions = p.regions_.size(), shapes = p.shapes_.size();
    p.buttons_.clear();
    try {
      // A standard exception is logged and the remaining overlays still run; what this one
      // recorded before throwing stays.
      entry.paint(p);
    } catch (const std::exception& e) {
      Log::error("UI overlay '" + entry.name + "' in draw: " + e.what());
    }
    if (p.regions_.size() == regions && p.shapes_.size() == shapes) continue;
    OverlayLayer layer{entry.name, {}, std::move(p.buttons_)};
    for (std::size_t i = regions; i < p.regions_.size(); ++i) layer.covers.push_back(p.regions_[i].rect);
    layers_.push_back(std::move(layer));
  }
  regions_ = std::move(p.regions_);
  return std::move(p.shapes_);
}

}  // namespace br
