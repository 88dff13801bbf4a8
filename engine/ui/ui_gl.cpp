// Solid shapes (plates, circles, their anti-aliased edges) sample ImGui's white texel,
// so they are drawn apart with no texture fetch at all: a software renderer pays for a
// fetch on every fragment, and most of the UI's area is solid. Draw order is kept, so
// blending stays right.
#include "engine/ui/ui_gl.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <cstddef>
#include <cstdint>

namespace br {
namespace {

// Uploads ImGui's vertex and index lists and draws them with two programs built from one pair of
// shader sources. init must run with ImGui's context current and its fonts already added, since it
// copies the atlas into a texture. draw then splits every visible command into runs of solid or
// glyph triangles and switches program between them. The vertex array, buffers and texture are
// shared by both programs and live until release.
constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_scale;  // pixels to clip space
out vec4 v_color;
#ifdef GLYPHS
out vec2 v_uv;
#endif
void main() {
  v_color = a_color;
#ifdef GLYPHS
  v_uv = a_uv;
#endif
  gl_Position = vec4(a_pos * u_scale + vec2(-1.0, 1.0), 0.0, 1.0);
}
)";

// The atlas has one channel, so a glyph's coverage is read from red and scales the alpha alone;
// the colour stays that of the vertex.
constexpr const char* kFragment = R"(#version 330 core
in vec4 v_color;
#ifdef GLYPHS
in vec2 v_uv;
uniform sampler2D u_font;
#endif
out vec4 o_color;
void main() {
#ifdef GLYPHS
  o_color = vec4(v_color.rgb, v_color.a * texture(u_font, v_uv).r);
#else
  o_color = v_color;
#endif
}
)";

}  // namespace

UiGl::~UiGl() { release(); }

bool UiGl::init(std::string& error) {
  const std::string glyphs = "#define GLYPHS\n";
  auto with = [](const std::string& define, const char* source) {
    std::string s = source;
    // GLSL wants #version first, so the define goes in after the first newline.
    return s.insert(s.find('\n') + 1, define);
  };
  // A failure in either program releases both, so no half-built state remains.
  if (!glyphs_.link(with(glyphs, kVertex), with(glyphs, kFragment), error) || !solid_.link(kVertex, kFragment, error)) {
    release();
    return false;
  }
  glUseProgram(glyphs_.id);
  // Unit 0 is the one draw() binds the font to. The uniform belongs to the program in use, hence
  // the glUseProgram before it.
  glUniform1i(glyphs_["u_font"], 0);
  glUseProgram(0);
  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // Builds the atlas if that has not happened yet; the pixels stay owned by ImGui.
  io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
  glGenTextures(1, &font_);
  glBindTexture(GL_TEXTURE_2D, font_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Rows are packed one byte per texel. Under the default alignment of 4, an atlas whose width is
  // not a multiple of 4 would be read skewed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  glBindTexture(GL_TEXTURE_2D, 0);
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(font_)));

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  // The vertex array remembers the attribute layout and the index buffer, so draw() needs no setup
  // for them. It does not remember the GL_ARRAY_BUFFER binding, which draw() makes again before
  // uploading.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  const auto stride = static_cast<GLsizei>(sizeof(ImDrawVert));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(ImDrawVert, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(ImDrawVert, uv)));
  glEnableVertexAttribArray(2);
  // Normalised: the four colour bytes 0..255 reach the shader as 0..1.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(offsetof(ImDrawVert, col)));
  glBindVertexArray(0);
  // The texture and buffer calls report failure through the GL error flag, so one check here
  // follows them all.
  if (glGetError() != GL_NO_ERROR) {
    error = "the GL context refused the UI's font texture or buffers";
    release();
    return false;
  }
  return true;
}

void UiGl::release() {
  glyphs_.release();
  solid_.release();
  if (font_) glDeleteTextures(1, &font_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  // With the names at 0, a second call, such as the destructor's after a failed init, skips these
  // deletes, and draw() returns early.
  font_ = vao_ = vbo_ = ibo_ = 0;
}

void UiGl::draw(const ImDrawData& data) {
  const int fb_w = static_cast<int>(data.DisplaySize.x * data.FramebufferScale.x);
  const int fb_h = static_cast<int>(data.DisplaySize.y * data.FramebufferScale.y);
  // Covers a failed init and a window with no area, which would also divide by zero below.
  if (!vao_ || fb_w <= 0 || fb_h <= 0) return;
  glViewport(0, 0, fb_w, fb_h);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Alpha has its own factors so that an opaque target stays opaque: 0.5 drawn over 1 gives 0.5 +
  // 1 * 0.5 = 1.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_SCISSOR_TEST);
  // Together with the shader's (-1, 1) shift this puts the origin at the top left: at width 1280,
  // x 640 lands on 0, and y 0 lands on +1.
  const float sx = 2.0f / data.DisplaySize.x, sy = -2.0f / data.DisplaySize.y;
  for (const GlProgram* p : {&glyphs_, &solid_}) {
    glUseProgram(p->id);
    glUniform2f((*p)["u_scale"], sx, sy);
  }
  glActiveTexture(GL_TEXTURE0);
  // Bound once for all commands; their own texture ids are not looked at, so everything drawn here
  // must use the font atlas.
  glBindTexture(GL_TEXTURE_2D, font_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);

  const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
  const ImVec2 clip_off = data.DisplayPos, clip_scale = data.FramebufferScale;
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList& list = *data.CmdLists[n];
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.VtxBuffer.Size * static_cast<int>(sizeof(ImDrawVert))),
                 list.VtxBuffer.Data, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.IdxBuffer.Size * static_cast<int>(sizeof(ImDrawIdx))),
                 list.IdxBuffer.Data, GL_STREAM_DRAW);
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      const float x0 = (cmd.ClipRect.x - clip_off.x) * clip_scale.x, y0 = (cmd.ClipRect.y - clip_off.y) * clip_scale.y;
      const float x1 = (cmd.ClipRect.z - clip_off.x) * clip_scale.x, y1 = (cmd.ClipRect.w - clip_off.y) * clip_scale.y;
      // An empty clip shows nothing, and glScissor rejects negative sizes.
      if (x1 <= x0 || y1 <= y0) continue;
      // GL counts the scissor box from the bottom: in a 720 high framebuffer, a clip from y 100 to
      // 300 starts at 420 and is 200 high.
      glScissor(static_cast<int>(x0), static_cast<int>(static_cast<float>(fb_h) - y1), static_cast<int>(x1 - x0),
                static_cast<int>(y1 - y0));
      // Runs of whole triangles that are all solid or all glyph.
      runs_.clear();
      const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
      const ImDrawVert* vtx = list.VtxBuffer.Data + cmd.VtxOffset;
      for (unsigned t = 0; t + 3 <= cmd.ElemCount; t += 3) {
        bool solid = true;
        for (unsigned k = 0; k < 3; ++k) {
          const ImVec2 uv = vtx[idx[t + k]].uv;
          // One corner off the white texel makes the whole triangle a glyph one, since its
          // fragments then need the texture.
          solid = solid && uv.x == white.x && uv.y == white.y;
        }
        // Triangles that are solid, solid, glyph give the runs {0, 6} and {6, 3}; runs are never
        // merged across a change, which keeps the draw order.
        if (runs_.empty() || runs_.back().solid != solid) runs_.push_back({t, 0, solid});
        runs_.back().count += 3;
      }
      for (const Run& r : runs_) {
        glUseProgram(r.solid ? solid_.id : glyphs_.id);
        // A command's indices count from its own VtxOffset, which the base vertex adds back. The
        // start is a byte offset into the index buffer.
        glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(r.count), sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                 reinterpret_cast<const void*>((cmd.IdxOffset + r.first) * sizeof(ImDrawIdx)),
                                 static_cast<GLint>(cmd.VtxOffset));
      }
    }
  }
  // Depth test and culling stay off and the viewport stays as set here, so later passes must set
  // what they need.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace br
