// Draws ImGui's draw data with OpenGL 3.3: the font atlas as a one-channel texture, and
// two programs, one for glyphs and one for solid shapes. Needs a current GL context for
// its whole life and ImGui's context current when drawing; depends on gl_program.h.
#pragma once
#include <string>
#include <vector>

#include "engine/render/gl_program.h"

struct ImDrawData;

namespace br {

class UiGl {
 public:
  UiGl() = default;
  UiGl(const UiGl&) = delete;
  UiGl& operator=(const UiGl&) = delete;
  ~UiGl();

  // Builds the current ImGui context's font atlas into a texture; false with `error` set
  // when the context cannot.
  bool init(std::string& error);
  // Draws over the bound framebuffer, blended, with each command's clip rect.
  void draw(const ImDrawData& data);

 private:
  void release();

  GlProgram glyphs_, solid_;
  unsigned font_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
  // Index ranges of one kind (solid or glyph), kept between frames.
  struct Run {
    unsigned first, count;
    bool solid;
  };
  std::vector<Run> runs_;
};

}  // namespace br
