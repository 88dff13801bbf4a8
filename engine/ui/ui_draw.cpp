// ImGui drawing of the UI: one background draw list per frame, no ImGui windows or
// widgets (layout and taps are ours, so authored rects and Unity-like tap rules hold).
#include "engine/ui/ui_draw.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>

namespace br {
namespace {

// Draws a finished UI layout into ImGui's background draw list and passes the result to the GL
// renderer. init has to succeed first; without its context, draw does nothing. Each frame draws
// the elements in layout order and then the overlays, so overlays end up on top. Within an element
// the image or plate comes first, then the slider or wheel, then the text.
constexpr float kPi = 3.14159265358979f;
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Glyphs are rasterised at two sizes; text is drawn from the nearer one.
constexpr float kSmallFont = 22, kLargeFont = 56;

ImU32 rgba(Color c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }
Color tinted(Color c, float shade, float alpha) { return {c.r * shade, c.g * shade, c.b * shade, c.a * alpha}; }

void fill_rect(ImDrawList& dl, const UiRect& r, Color c, float rounding) {
  if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
  dl.AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), rgba(c), rounding);
}

// A pie from 12 o'clock clockwise over `fill` of the circle, in convex pieces.
void fill_pie(ImDrawList& dl, ImVec2 centre, float radius, float fill, ImU32 col) {
  // ImGui measures angles from the right with y pointing down, so -pi/2 is the top and growing
  // angles run clockwise.
  const float start = -kPi / 2, total = 2 * kPi * fill;
  // A pie of more than half a circle isn't convex, which PathFillConvex needs, so it is cut into
  // wedges of at most a quarter turn. A fill of 0.6 gives 90, 90 and 36 degrees. The small margin
  // keeps rounding from adding a sliver at the end.
  for (float a = 0; a < total - 1e-4f; a += kPi / 2) {
    float b = std::min(a + kPi / 2, total);
    dl.PathLineTo(centre);
    dl.PathArcTo(centre, radius, start + a, start + b);
    dl.PathFillConvex(col);
  }
}

}  // namespace

UiDrawer::~UiDrawer() {
  if (!context_) return;
  ImGui::SetCurrentContext(context_);
  ImGui::DestroyContext(context_);
}

bool UiDrawer::init(std::string& error) {
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  // Null names keep ImGui from writing its settings and log files to the working directory.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  std::error_code ec;
  if (std::filesystem::exists(kFontFile, ec)) {
    small_ = io.Fonts->AddFontFromFileTTF(kFontFile, kSmallFont);
    large_ = io.Fonts->AddFontFromFileTTF(kFontFile, kLargeFont);
  }
  // If either size failed to load, both fall back to the built-in font, so font_for has a font to
  // return for any size.
  if (!small_ || !large_) small_ = large_ = io.Fonts->AddFontDefault();
  // Tells ImGui that draw commands may carry a vertex offset, so one list can pass 65,536 vertices
  // with 16-bit indices. The renderer has to apply that offset.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  // On failure the context is destroyed and cleared, which turns draw and the destructor into
  // no-ops.
  if (!gl_.init(error)) {
    ImGui::DestroyContext(context_);
    context_ = nullptr;
    return false;
  }
  return true;
}

// The switch is at 22 * 1.3 = 28.6 pixels: 24 is enlarged a little from the small font, 32 is
// reduced from the large one.
ImFont* UiDrawer::font_for(float size) const { return size <= kSmallFont * 1.3f ? small_ : large_; }

void UiDrawer::draw(const UiLayout& layout, const UiPointers& pointers, const std::vector<OverlayShape>& overlays, int width,
                    int height) {
  if (!context_ || width <= 0 || height <= 0) return;
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  // ImGui requires a positive time step; a fixed one will do because no ImGui widgets are used
  // here.
  io.DeltaTime = 1.0f / 60;
  ImGui::NewFrame();
  ImDrawList& dl = *ImGui::GetBackgroundDrawList();
  for (const UiElement& e : layout.elements) draw_element(dl, e, pointers);
  for (const OverlayShape& s : overlays) {
    // An overlay shape with no text is a box; with text, its colour is the text's and the rounding
    // is unused.
    if (s.text.empty())
      fill_rect(dl, s.rect, s.color, s.rounding);
    else
      draw_text(dl, s.rect, s.text, s.text_size, s.color);
  }
  // Render closes the frame's lists; GetDrawData is valid only after it and until the next
  // NewFrame.
  ImGui::Render();
  gl_.draw(*ImGui::GetDrawData());
}

void UiDrawer::draw_element(ImDrawList& dl, const UiElement& e, const UiPointers& pointers) {
  const UiRect& r = e.rect;
  // 15% of the shorter side, capped at 12 pixels at scale 1: a 44-pixel-high plate gets 6.6, a
  // 200-pixel one 12.
  float rounding = std::min({r.w, r.h, 80 * e.scale}) * 0.15f;
  // A button's own image is its look; a button without one gets a plain plate.
  float shade = 1, alpha = 1;
  if (const Button* b = e.button.get()) {
    if (!b->interactable)
      shade = 0.78f, alpha = 0.5f;
    else if (pointers.pressed(b))
      shade = 0.78f;
  }
  if (const Image* img = e.image.get()) {
    Color c = tinted(img->color, shade, alpha);
    float fill = img->fill_amount();
    if (img->sprite == "circle") {
      ImVec2 centre(r.x + r.w / 2, r.y + r.h / 2);
      float radius = std::min(r.w, r.h) / 2;
      // A full circle is drawn whole, so no seams between wedges can show.
      if (fill >= 1)
        dl.AddCircleFilled(centre, radius, rgba(c), 48);
      else if (fill > 0)
        fill_pie(dl, centre, radius, fill, rgba(c));
    } else if (fill > 0) {
      // Bars fill from the left: 0.25 of a 200-pixel rect draws 50 pixels.
      fill_rect(dl, {r.x, r.y, r.w * fill, r.h}, c, rounding);
    }
  } else if (e.button) {
    fill_rect(dl, r, tinted({0.95f, 0.95f, 0.95f, 1}, shade, alpha), rounding);
  }
  if (const Slider* s = e.slider.get(); s && s->rotary) {
    draw_wheel(dl, e, *s, pointers.held(s));
  } else if (const Slider* s = e.slider.get()) {
    float a = s->interactable ? 1.0f : 0.5f;
    float range = s->max_value - s->min_value;
    // An empty range puts the knob at the left end instead of dividing by zero.
    float t = range != 0 ? std::clamp((s->value() - s->min_value) / range, 0.0f, 1.0f) : 0.0f;
    float track_h = r.h * 0.3f, track_y = r.y + (r.h - track_h) / 2;
    fill_rect(dl, {r.x, track_y, r.w, track_h}, {0, 0, 0, 0.4f * a}, track_h / 2);
    fill_rect(dl, {r.x, track_y, r.w * t, track_h}, {0.25f, 0.65f, 1.0f, a}, track_h / 2);
    float knob = r.h * (pointers.held(s) ? 0.55f : 0.45f);
    dl.AddCircleFilled(ImVec2(r.x + r.w * t, r.y + r.h / 2), knob, rgba({1, 1, 1, a}), 32);
  }
  if (const Text* t = e.text.get()) draw_text(dl, r, t->text, t->font_size * e.scale, t->color);
}

void UiDrawer::draw_wheel(ImDrawList& dl, const UiElement& e, const Slider& s, bool held) {
  const UiRect& r = e.rect;
  const float half = (s.max_value - s.min_value) / 2;
  // Maps the range to a quarter turn either way from its middle: with 0 to 10, a value of 7.5
  // gives (7.5 - 5) / 5 = 0.5, or 45 degrees clockwise.
  const float turn = half != 0 ? (s.value() - (s.min_value + half)) / half * 1.5707963f : 0.0f;
  const ImVec2 c(r.x + r.w / 2, r.y + r.h / 2);
  const float radius = std::max(r.w, r.h) / 2 * 0.86f, thick = 16 * e.scale;
  const Color rim = s.interactable ? Color{0.16f, 0.17f, 0.2f, 1} : Color{0.16f, 0.17f, 0.2f, 0.5f};
  // Angles here start at 12 o'clock and grow clockwise, unlike ImGui's: angle 0 is straight up,
  // pi/2 is to the right.
  auto at = [&](float angle, float dist) { return ImVec2(c.x + std::sin(angle) * dist, c.y - std::cos(angle) * dist); };
  // Spokes go right, left and down from the wheel's own top, and turn with it.
  for (float spoke : {1.5707963f, -1.5707963f, 3.14159265f})
    dl.AddLine(c, at(turn + spoke, radius), rgba(rim), thick * 0.8f);
  dl.AddCircle(c, radius, rgba(rim), 64, thick);
  dl.AddCircleFilled(c, radius * 0.22f, rgba(rim), 32);
  // The mark at the top shows how far the wheel is turned.
  dl.AddCircleFilled(at(turn, radius), thick * (held ? 0.9f : 0.75f), rgba({0.95f, 0.72f, 0.12f, 1}), 24);
}

void UiDrawer::draw_text(ImDrawList& dl, const UiRect& r, const std::string& text, float size, Color c) {
  if (text.empty() || size <= 0 || c.a <= 0) return;
  ImFont* font = font_for(size);
  // The wrap call takes a scale relative to the font's built size: 42 pixels from the 56-pixel
  // font is 0.75.
  const float scale = size / font->FontSize;
  // Lines: authored breaks first, then word wrap at the rect's width.
  std::vector<std::pair<const char*, const char*>> lines;
  const char* p = text.data();
  const char* end = p + text.size();
  for (;;) {
    const char* nl = std::find(p, end, '\n');
    const char* s = p;
    // The body runs at least once, so an empty line still gets an entry and keeps its height:
    // "a\n\nb" makes three lines.
    do {
      const char* wrap = r.w > 0 ? font->CalcWordWrapPositionA(scale, s, nl, r.w) : nl;
      // Taking at least one byte guarantees progress; otherwise a very narrow rect would loop
      // forever. On an empty line it stays at nl.
      if (wrap == s) wrap = std::min(nl, s + 1);  // a word wider than the rect
      lines.push_back({s, wrap});
      s = wrap;
      while (s < nl && *s == ' ') ++s;
    } while (s < nl);
    if (nl == end) break;
    p = nl + 1;
  }
  // Centres the block vertically: three lines of 20 in a rect 100 high start 20 below its top. A
  // block that is too tall spills equally above and below.
  float y = r.y + (r.h - size * static_cast<float>(lines.size())) / 2;
  for (auto [b, e] : lines) {
    float w = font->CalcTextSizeA(size, FLT_MAX, 0, b, e).x;
    // Each line is centred by its own width, and whole-pixel positions keep the glyphs sharp.
    dl.AddText(font, size, ImVec2(std::round(r.x + (r.w - w) / 2), std::round(y)), rgba(c), b, e);
    y += size;
  }
}

}  // namespace br
