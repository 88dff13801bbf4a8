// Layers drawn over the authored UI, such as the simulated ad network's banners and test
// ads. While a window is open its UiOverlays is a World service; headless there is none.
// An overlay is a function called once per drawn frame with a painter, immediate-mode:
//
//   if (auto* layers = world.service<UiOverlays>())
//     token = layers->add([&](OverlayPainter& p) {
//       p.block({0, 0, p.width(), p.height()});          // taps reach nothing below
//       p.box({0, 0, p.width(), p.height()}, {0, 0, 0, 0.8f});
//       p.label({...}, "Test Ad", 32 * p.scale(), {1, 1, 1, 1});
//       if (p.button(close_rect)) close_the_ad();        // a tap ended on it
//     });
//
// Taps on an overlay's buttons and blocks never reach the UI or the scene, nor an older
// overlay below: a press belongs to the newest overlay that covered its point. Remove the
// overlay (remove(token)) before what it captures goes away. Depends on ui_draw_layout.h.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/ui_draw_layout.h"

namespace br {

struct OverlayShape {
  UiRect rect;
  Color color;
  float rounding = 0;
  std::string text;  // empty: a box; otherwise a label centred in the rect
  float text_size = 0;
};

class OverlayPainter {
 public:
  OverlayPainter(float width, float height) : width_(width), height_(height) {}

  float width() const { return width_; }
  float height() const { return height_; }
  // Window pixels per reference pixel (1280 x 720), as the authored UI scales.
  float scale() const;

  void box(const UiRect& r, Color c, float rounding = 0) { shapes_.push_back({r, c, rounding, {}, 0}); }
  void label(const UiRect& r, std::string text, float size_px, Color c) {
    shapes_.push_back({r, c, 0, std::move(text), size_px});
  }
  // True in the frame in which a tap (press and release) ended on `r`. `name` is how the
  // console's `overlays` lists it.
  bool button(const UiRect& r, std::string name = {});
  // True while a press that began on `r` is held there (a pressed look).
  bool held(const UiRect& r) const;
  // Taps on `r` reach neither the UI nor the scene.
  void block(const UiRect& r) { regions_.push_back({token_, r}); }

  const std::vector<OverlayShape>& shapes() const { return shapes_; }

 private:
  friend class UiOverlays;
  struct Tap {
    int token;
    float x0, y0, x1, y1;
  };
  struct Region {
    int token;
    UiRect rect;
  };
  float width_, height_;
  int token_ = 0;  // the overlay being painted
  std::vector<OverlayShape> shapes_;
  std::vector<Region> regions_;
  std::vector<std::pair<std::string, UiRect>> buttons_;
  std::vector<Tap> taps_;
  bool holding_ = false;
  float press_x_ = 0, press_y_ = 0, pointer_x_ = 0, pointer_y_ = 0;
};

using UiOverlay = std::function<void(OverlayPainter&)>;

// What one overlay drew in the last painted frame, for the console.
struct OverlayLayer {
  std::string name;
  std::vector<UiRect> covers;                             // where it takes taps
  std::vector<std::pair<std::string, UiRect>> buttons;  // name and rect
};

class UiOverlays {
 public:
  int add(UiOverlay overlay, std::string name = {});
  void remove(int token) { overlays_.erase(token); }
  std::size_t size() const { return overlays_.size(); }
  // The layers that drew something in the last painted frame, oldest first.
  const std::vector<OverlayLayer>& layers() const { return layers_; }
  // The name of the layer that takes a press at (x, y) now; empty: none.
  std::string layer_at(float x, float y) const;
  float painted_width() const { return painted_width_; }
  float painted_height() const { return painted_height_; }

  // The window routes the pointer here first. A press on what the overlays covered in the
  // last drawn frame belongs to them; press() says so, and the UI does not see it.
  bool press(float x, float y);
  void move(float x, float y);
  void release(float x, float y);

  // Runs every overlay, oldest first, and returns what they drew.
  std::vector<OverlayShape> paint(float width, float height);

 private:
  struct Entry {
    std::string name;
    UiOverlay paint;
  };
  std::map<int, Entry> overlays_;
  int next_token_ = 1;
  std::vector<OverlayPainter::Region> regions_;
  std::vector<OverlayPainter::Tap> taps_;
  std::vector<OverlayLayer> layers_;
  int holder_ = 0;  // the overlay that took the press; 0: none
  float painted_width_ = 0, painted_height_ = 0;
  bool holding_ = false;
  float press_x_ = 0, press_y_ = 0, pointer_x_ = 0, pointer_y_ = 0;
};

}  // namespace br
