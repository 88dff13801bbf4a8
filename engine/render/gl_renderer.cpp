// The GL side of the renderer: three small programs (lit meshes, particle streaks, sky),
// one vertex array per built-in mesh, drawn in the order opaque, sky, transparent, particles.
#include "engine/render/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace br {
namespace {

// Lighting is worked out per vertex: a software renderer pays for every fragment
// instruction, and the shapes here are flat-faced or smooth enough not to show it. So is
// fog for everything small next to its reach; the rest (a ground tile reaching from under
// the camera to the horizon) takes it per fragment, from the offset to the eye, which is
// exact under interpolation, unlike a distance.
// Exponential-squared fog: exp(-(density * distance)^2) needs no square root.
constexpr const char* kFogGlsl = R"(
uniform float u_fog_density;
uniform vec3 u_fog_color;
float fog_factor(vec3 eye_offset) {
  return exp(-u_fog_density * u_fog_density * dot(eye_offset, eye_offset));
}
)";

// The mesh shaders are compiled in six variants: with or without TEXTURED, and with no
// fog, VERTEX_FOG or FRAGMENT_FOG. A software renderer pays for a texture fetch or the fog
// on every fragment of a shader that has them, even where a branch would skip them.
// Alpha is one per part, so it needs no interpolation.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in mat4 i_model;   // per instance: locations 4 to 7
layout(location = 8) in mat3 i_normal;  // per instance: locations 8 to 10
uniform mat4 u_view_projection;
uniform vec4 u_uv_transform;
uniform vec4 u_color;
uniform int u_emissive;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
uniform vec3 u_eye;
out vec3 v_lit;  // colour times light
flat out float v_alpha;
#ifdef TEXTURED
out vec2 v_uv;
flat out float v_tinted;  // 1 where the material's texture applies; a part is one paint
#endif
#if defined(VERTEX_FOG) && defined(TEXTURED)
out float v_fog;
#endif
#ifdef FRAGMENT_FOG
out vec3 v_eye_offset;
#endif
void main() {
  vec4 w = i_model * vec4(a_pos, 1.0);
  vec3 n = normalize(i_normal * a_normal);
  vec3 light = u_emissive != 0 ? vec3(1.0) : u_ambient + u_light_color * max(dot(n, -u_light_dir), 0.0);
  bool tinted = a_color.a > 0.5;
  vec4 base = tinted ? vec4(u_color.rgb * a_color.rgb, u_color.a) : vec4(a_color.rgb, 1.0);
  v_lit = min(base.rgb * light, vec3(1.0));
  v_alpha = base.a;
#ifdef TEXTURED
  v_tinted = tinted ? 1.0 : 0.0;
  v_uv = a_uv * u_uv_transform.xy + u_uv_transform.zw;
#endif
#ifdef VERTEX_FOG
#ifdef TEXTURED
  v_fog = fog_factor(w.xyz - u_eye);
#else
  v_lit = mix(u_fog_color, v_lit, fog_factor(w.xyz - u_eye));
#endif
#endif
#ifdef FRAGMENT_FOG
  v_eye_offset = w.xyz - u_eye;
#endif
  gl_Position = u_view_projection * w;
}
)";

constexpr const char* kMeshFragment = R"(
in vec3 v_lit;
flat in float v_alpha;
#ifdef TEXTURED
in vec2 v_uv;
flat in float v_tinted;
uniform sampler2D u_texture;
#endif
#if defined(VERTEX_FOG) && defined(TEXTURED)
in float v_fog;
#endif
#ifdef FRAGMENT_FOG
in vec3 v_eye_offset;
#endif
out vec4 o_color;
void main() {
  vec3 c = v_lit;
#ifdef TEXTURED
  c *= mix(1.0, texture(u_texture, v_uv).r, v_tinted);
#endif
#if defined(VERTEX_FOG) && defined(TEXTURED)
  c = mix(u_fog_color, c, v_fog);
#endif
#ifdef FRAGMENT_FOG
  c = mix(u_fog_color, c, fog_factor(v_eye_offset));
#endif
  o_color = vec4(c, v_alpha);
}
)";

// Streaks that fall through a box and wrap from its bottom to its top; each streak's place
// comes from its vertex number, so no buffer changes per frame.
constexpr const char* kParticleVertex = R"(
uniform mat4 u_view_projection;
uniform vec3 u_centre;
uniform vec3 u_extent;
uniform float u_time;
uniform vec3 u_eye;
out float v_fog;
float h(float n) { return fract(sin(n) * 43758.5453); }
void main() {
  float i = float(gl_VertexID / 2);
  float top = float(gl_VertexID % 2);
  vec3 r = vec3(h(i * 1.13 + 0.1), h(i * 2.71 + 0.7), h(i * 3.97 + 0.3));
  float fall = 11.0 / max(u_extent.y, 0.1);
  r.y = fract(r.y - u_time * fall);
  vec3 p = u_centre + (r - 0.5) * u_extent + vec3(0.06, 0.7, 0.0) * top;
  v_fog = fog_factor(p - u_eye);
  gl_Position = u_view_projection * vec4(p, 1.0);
}
)";

constexpr const char* kParticleFragment = R"(#version 330 core
in float v_fog;
uniform vec4 u_color;
uniform vec3 u_fog_color;
out vec4 o_color;
void main() { o_color = vec4(mix(u_fog_color, u_color.rgb, v_fog), u_color.a); }
)";

// A grid over the whole target at the far plane: it colours only what nothing covered.
// The gradient is worked out at the grid's points, so each sky fragment costs nothing.
constexpr int kSkyCells = 8;
constexpr const char* kSkyVertex = R"(#version 330 core
uniform mat4 u_inverse_view_projection;
uniform vec3 u_eye;
uniform vec3 u_sky;
uniform vec3 u_horizon;
uniform int u_cells;
out vec3 v_color;
void main() {
  int cell = gl_VertexID / 6, corner = gl_VertexID % 6;
  ivec2 c = ivec2(cell % u_cells, cell / u_cells);
  if (corner == 1 || corner == 2 || corner == 4) c.x += 1;
  if (corner == 2 || corner == 4 || corner == 5) c.y += 1;
  vec2 ndc = vec2(c) / float(u_cells) * 2.0 - 1.0;
  vec4 w = u_inverse_view_projection * vec4(ndc, 1.0, 1.0);
  vec3 dir = normalize(w.xyz / w.w - u_eye);
  v_color = mix(u_horizon, u_sky, clamp(dir.y * 2.5, 0.0, 1.0));
  gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragment = R"(#version 330 core
in vec3 v_color;
out vec4 o_color;
void main() { o_color = vec4(v_color, 1.0); }
)";

void uniform(int loc, Vec3 v) { glUniform3f(loc, v.x, v.y, v.z); }
void uniform(int loc, Color c) { glUniform3f(loc, c.r, c.g, c.b); }

}  // namespace

GlRenderer::~GlRenderer() { release(); }

bool GlRenderer::init(std::string& error) {
  const std::string head = "#version 330 core\n" + std::string(kFogGlsl);
  for (std::size_t v = 0; v < mesh_programs_.size(); ++v) {
    std::string variant = head;
    if (v & kTextured) variant += "#define TEXTURED\n";
    if (v / kFogStep == kVertexFog) variant += "#define VERTEX_FOG\n";
    if (v / kFogStep == kFragmentFog) variant += "#define FRAGMENT_FOG\n";
    if (!mesh_programs_[v].link(variant + kMeshVertex, variant + kMeshFragment, error)) {
      release();
      return false;
    }
  }
  if (!particle_program_.link(head + kParticleVertex, kParticleFragment, error) ||
      !sky_program_.link(kSkyVertex, kSkyFragment, error)) {
    release();
    return false;
  }
  glGenBuffers(1, &instance_vbo_);
  std::vector<const MeshData*> uploads;
  for (auto name : mesh_names()) {
    uploads.push_back(find_mesh(name));
    while (uploads.back()->coarse) uploads.push_back(uploads.back()->coarse);
  }
  for (const MeshData* data : uploads) {
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data->vertices.size() * sizeof(MeshVertex)), data->vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data->indices.size() * sizeof(std::uint32_t)),
                 data->indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    auto attr = [&](unsigned index, int size, std::size_t offset) {
      glEnableVertexAttribArray(index);
      glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    };
    attr(0, 3, offsetof(MeshVertex, px));
    attr(1, 3, offsetof(MeshVertex, nx));
    attr(2, 2, offsetof(MeshVertex, u));
    attr(3, 4, offsetof(MeshVertex, r));
    // The per-instance pose comes from the instance buffer; draw_items points it per batch.
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    for (unsigned loc = 4; loc <= 10; ++loc) {
      glEnableVertexAttribArray(loc);
      glVertexAttribDivisor(loc, 1);
    }
    g.count = static_cast<int>(data->indices.size());
    meshes_[data] = g;
  }
  glGenVertexArrays(1, &empty_vao_);
  glBindVertexArray(0);
  constexpr int kTextureSize = 256;
  for (std::size_t i = 1; i < textures_.size(); ++i) {
    auto pixels = make_texture(static_cast<int>(i), kTextureSize);
    glGenTextures(1, &textures_[i]);
    glBindTexture(GL_TEXTURE_2D, textures_[i]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kTextureSize, kTextureSize, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Nearest mip level and texel when shrunk: a software renderer pays for every blend, and
    // the mip level has already averaged the texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  if (glGetError() != GL_NO_ERROR) {
    error = "the GL context refused the renderer's buffers";
    release();
    return false;
  }
  ready_ = true;
  return true;
}

void GlRenderer::release() {
  for (auto& [data, g] : meshes_) {
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
    glDeleteVertexArrays(1, &g.vao);
  }
  meshes_.clear();
  for (unsigned& t : textures_)
    if (t) glDeleteTextures(1, &t), t = 0;
  if (empty_vao_) glDeleteVertexArrays(1, &empty_vao_);
  empty_vao_ = 0;
  if (instance_vbo_) glDeleteBuffers(1, &instance_vbo_);
  instance_vbo_ = 0;
  for (GlProgram& p : mesh_programs_) p.release();
  particle_program_.release();
  sky_program_.release();
  ready_ = false;
}

void GlRenderer::set_frame_uniforms(const GlProgram& p) {
  glUniformMatrix4fv(p["u_view_projection"], 1, GL_FALSE, view_.view_projection.m.data());
  uniform(p["u_eye"], view_.eye);
  glUniform1f(p["u_fog_density"], view_.fog ? view_.fog_density : 0.0f);
  uniform(p["u_fog_color"], view_.fog_color);
}

void GlRenderer::draw(const World& world, int width, int height, double seconds) {
  view_ = collect_scene(world, height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f, warned_);
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  const Color clear = ready_ && view_.camera ? horizon() : Color{0, 0, 0, 1};
  glClearColor(clear.r, clear.g, clear.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!ready_ || !view_.camera) return;

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // The view matrix mirrors the left-handed world, so outward faces wind clockwise on screen.
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);

  for (const GlProgram& p : mesh_programs_) {
    glUseProgram(p.id);
    set_frame_uniforms(p);
    uniform(p["u_light_dir"], view_.light_direction);
    uniform(p["u_light_color"], view_.light_color);
    uniform(p["u_ambient"], view_.ambient);
    glUniform1i(p["u_texture"], 0);
  }
  draw_items(view_.opaque, true);

  draw_sky();

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  draw_items(view_.transparent, false);
  draw_particles(seconds);

  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
}

void GlRenderer::draw_items(const std::vector<DrawItem>& items, bool batched) {
  // Batches of one mesh and material each draw as one instanced call: a software renderer
  // pays for every call. Opaque batches go nearest first, front to back inside; transparent
  // items stay one a batch, back to front.
  batches_.clear();
  batch_of_.clear();
  for (const DrawItem& item : items) {
    std::size_t b = batches_.size();
    if (batched)
      for (std::size_t k = 0; k < batches_.size(); ++k)
        if (batches_[k].mesh == item.mesh && batches_[k].material == item.material &&
            batches_[k].fog_per_fragment == item.fog_per_fragment)
          b = k;
    if (b == batches_.size())
      batches_.push_back({item.mesh, item.material, item.texture, item.fog_per_fragment, 0, 0, 0});
    ++batches_[b].count;
    batch_of_.push_back(b);
  }
  // Rows in batch order, the depth order kept inside each batch.
  std::size_t first = 0;
  for (Batch& b : batches_) b.first = b.next = first, first += b.count;
  instances_.resize(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    Instance& in = instances_[batches_[batch_of_[i]].next++];
    std::copy(items[i].model.m.begin(), items[i].model.m.end(), in.model.begin());
    std::copy(items[i].normal.begin(), items[i].normal.end(), in.normal.begin());
  }
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)), instances_.data(),
               GL_STREAM_DRAW);

  glActiveTexture(GL_TEXTURE0);
  const GlProgram* bound = nullptr;
  for (const Batch& batch : batches_) {
    auto it = meshes_.find(batch.mesh);
    if (it == meshes_.end()) continue;
    const int fog = !view_.fogged() ? kNoFog : batch.fog_per_fragment ? kFragmentFog : kVertexFog;
    const GlProgram& p = mesh_programs_[static_cast<std::size_t>(fog * kFogStep + (batch.texture > 0 ? kTextured : 0))];
    if (bound != &p) glUseProgram(p.id), bound = &p;
    const Material& m = *batch.material;
    glUniform4f(p["u_uv_transform"], m.texture_scale.x, m.texture_scale.y, m.texture_offset.x, m.texture_offset.y);
    glUniform4f(p["u_color"], m.color.r, m.color.g, m.color.b, m.color.a);
    if (batch.texture > 0) glBindTexture(GL_TEXTURE_2D, textures_[static_cast<std::size_t>(batch.texture)]);
    glUniform1i(p["u_emissive"], m.emissive ? 1 : 0);
    glBindVertexArray(it->second.vao);
    // GL 3.3 has no base instance: the batch's rows are found by the attributes' offset.
    const std::size_t base = batch.first * sizeof(Instance);
    for (unsigned col = 0; col < 4; ++col) {
      glVertexAttribPointer(4 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<const void*>(base + offsetof(Instance, model) + col * 4 * sizeof(float)));
    }
    for (unsigned col = 0; col < 3; ++col) {
      glVertexAttribPointer(8 + col, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<const void*>(base + offsetof(Instance, normal) + col * 3 * sizeof(float)));
    }
    glDrawElementsInstanced(GL_TRIANGLES, it->second.count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(batch.count));
  }
}

void GlRenderer::draw_particles(double seconds) {
  if (view_.particles.empty()) return;
  const GlProgram& p = particle_program_;
  glUseProgram(p.id);
  set_frame_uniforms(p);
  // Wrapped to keep float precision in long sessions; the pattern repeats every 1000 s.
  glUniform1f(p["u_time"], static_cast<float>(std::fmod(seconds, 1000.0)));
  glBindVertexArray(empty_vao_);
  for (const DrawItem& item : view_.particles) {
    const Color& c = item.material->color;
    uniform(p["u_centre"], item.centre);
    uniform(p["u_extent"], item.extent);
    glUniform4f(p["u_color"], c.r, c.g, c.b, c.a);
    float area = std::fabs(item.extent.x * item.extent.z);
    int streaks = std::clamp(static_cast<int>(area * 0.8f), 32, 4000);
    glDrawArrays(GL_LINES, 0, streaks * 2);
  }
}

Color GlRenderer::horizon() const {
  if (view_.fog) return view_.fog_color;
  return {std::min(view_.sky.r * 1.2f + 0.12f, 1.0f), std::min(view_.sky.g * 1.2f + 0.12f, 1.0f),
          std::min(view_.sky.b * 1.1f + 0.1f, 1.0f), 1};
}

void GlRenderer::draw_sky() {
  const GlProgram& p = sky_program_;
  glUseProgram(p.id);
  Mat4 inv = view_.view_projection.inverse();
  glUniformMatrix4fv(p["u_inverse_view_projection"], 1, GL_FALSE, inv.m.data());
  uniform(p["u_eye"], view_.eye);
  uniform(p["u_sky"], view_.sky);
  uniform(p["u_horizon"], horizon());
  glUniform1i(p["u_cells"], kSkyCells);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(empty_vao_);
  // The target was cleared to the horizon's colour, which the sky keeps all through below
  // the horizon: only cells with a corner above it are drawn, in runs of neighbours.
  constexpr int kPoints = kSkyCells + 1;
  std::array<bool, kPoints * kPoints> up{};
  for (int py = 0; py < kPoints; ++py)
    for (int px = 0; px < kPoints; ++px) {
      const float x = static_cast<float>(px) / kSkyCells * 2 - 1, y = static_cast<float>(py) / kSkyCells * 2 - 1;
      up[static_cast<std::size_t>(py * kPoints + px)] = inv.transform_point({x, y, 1}).y > view_.eye.y;
    }
  auto above = [&](int px, int py) { return up[static_cast<std::size_t>(py * kPoints + px)]; };
  int run = -1;
  for (int cell = 0; cell <= kSkyCells * kSkyCells; ++cell) {
    const int cx = cell % kSkyCells, cy = cell / kSkyCells;
    const bool drawn = cell < kSkyCells * kSkyCells &&
                       (above(cx, cy) || above(cx + 1, cy) || above(cx, cy + 1) || above(cx + 1, cy + 1));
    if (drawn && run < 0) run = cell;
    if (!drawn && run >= 0) glDrawArrays(GL_TRIANGLES, run * 6, (cell - run) * 6), run = -1;
  }
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
}

}  // namespace br
