// Draws the laid-out UI and the overlays with Dear ImGui's draw lists and ui_gl.h:
// images (solid or "circle" sprites, filled from the left or, for circles, clockwise from
// the top), buttons tinted pressed (0.78) and non-interactable (0.78, half alpha),
// sliders (bars, or a steering wheel for a rotary one), and text labels centred and
// word-wrapped in their rects. The font is DejaVu Sans Bold when the system has it, else
// ImGui's own.
// Needs a current GL 3.3 context for its whole life; depends on ui_draw_layout.h,
// ui_draw_pointer.h and ui_draw_overlay.h.
#pragma once
#include <string>
#include <vector>

#include "engine/ui/ui_draw_layout.h"
#include "engine/ui/ui_draw_overlay.h"
#include "engine/ui/ui_draw_pointer.h"
#include "engine/ui/ui_gl.h"

struct ImGuiContext;
struct ImFont;
struct ImDrawList;

namespace br {

class UiDrawer {
 public:
  UiDrawer() = default;
  UiDrawer(const UiDrawer&) = delete;
  UiDrawer& operator=(const UiDrawer&) = delete;
  ~UiDrawer();

  bool init(std::string& error);
  // Draws over the bound framebuffer of width x height pixels.
  void draw(const UiLayout& layout, const UiPointers& pointers, const std::vector<OverlayShape>& overlays, int width,
            int height);

 private:
  void draw_element(ImDrawList& dl, const UiElement& e, const UiPointers& pointers);
  void draw_wheel(ImDrawList& dl, const UiElement& e, const Slider& s, bool held);
  void draw_text(ImDrawList& dl, const UiRect& r, const std::string& text, float size, Color c);
  ImFont* font_for(float size) const;

  ImGuiContext* context_ = nullptr;
  ImFont* small_ = nullptr;
  ImFont* large_ = nullptr;
  UiGl gl_;
};

}  // namespace br
