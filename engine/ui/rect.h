// Canvas and rect layout: a rect sits inside its parent rect by anchors (0..1 of the parent),
// offset and size in reference pixels; the canvas scales the reference size to the window.
#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace br {

class Canvas : public Behaviour {
 public:
  float reference_width = 1280, reference_height = 720;
  int sort_order = 0;
};

class RectTransform : public Component {
 public:
  Vec3 anchor_min{0.5f, 0.5f, 0};
  Vec3 anchor_max{0.5f, 0.5f, 0};
  Vec3 offset{0, 0, 0};  // centre offset from the anchor box, reference pixels, y up
  Vec3 size{100, 40, 0};
};

}  // namespace br
