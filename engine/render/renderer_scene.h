// What one frame shows, gathered from the world without any GL: the camera that renders
// (the enabled camera, active in the hierarchy, with the highest depth; the later one in
// scene order wins a tie, as it would draw on top), the first live directional light,
// the sky, fog and every live mesh renderer on an active object. Depends on the render
// components and renderer_mesh.h; the GL renderer draws the result.
#pragma once
#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/components.h"
#include "engine/render/renderer_math.h"
#include "engine/render/renderer_mesh.h"
#include "engine/render/renderer_texture.h"

namespace br {

struct DrawItem {
  const MeshData* mesh = nullptr;  // nullptr: particles
  Mat4 model;
  std::array<float, 9> normal{};
  const Material* material = nullptr;  // never null
  int texture = 0;
  Vec3 centre, extent;  // particles: the world box they fall through
  float eye_distance = 0;  // from the eye to its origin
  // Its bounding sphere, and the eye's distance to it (0 from inside it).
  float radius = 0, near_distance = 0;
  // Fog interpolated from the vertices would be off by over 1% across something this big
  // next to the fog's reach, so it takes its fog per fragment.
  bool fog_per_fragment = false;
};

struct SceneView {
  const Camera* camera = nullptr;  // nullptr: nothing renders the scene
  Vec3 eye;
  Mat4 view, projection, view_projection;
  float far_clip = 1000;

  Vec3 light_direction{0, -1, 0};  // towards which the light shines
  Color light_color{0, 0, 0, 1};   // black: no live directional light
  Color ambient{};
  Color sky{};
  bool fog = false;
  Color fog_color{};
  float fog_density = 0;
  bool fogged() const { return fog && fog_density > 0; }

  std::vector<DrawItem> opaque;       // front to back, the biggest (the ground) last
  std::vector<DrawItem> transparent;  // back to front
  std::vector<DrawItem> particles;
};

// The colour of the sky when the scene names no skybox material.
inline constexpr Color kDefaultSky{0.46f, 0.64f, 0.86f, 1};

// Gathers the frame for a target of `aspect` (width / height). Unknown mesh and texture
// names are logged once per object and name in `warned`, and drawn without.
SceneView collect_scene(const World& world, float aspect, std::set<std::string>& warned);

// Where a world point lands in a target of width x height pixels (top-left origin);
// z is the depth from -1 to 1, outside that range when clipped.
Vec3 project_to_pixels(const SceneView& view, Vec3 world_point, float width, float height);

}  // namespace br
