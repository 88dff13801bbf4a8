// Gathering a frame: one walk over the active objects collects cameras, the light and the
// renderers; inactive subtrees are skipped whole, so hidden objects cost nothing.
#include "engine/render/renderer_scene.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace br {
namespace {

Material named(std::string name, Color c) {
  Material m;
  m.name = std::move(name);
  m.color = c;
  return m;
}
const Material kDefaultMaterial = named("default", {0.8f, 0.8f, 0.8f, 1});
const Material kDefaultParticles = named("particles", {0.75f, 0.8f, 0.9f, 0.5f});

struct Gathered {
  const Camera* camera = nullptr;
  const Light* light = nullptr;
  std::vector<const MeshRenderer*> renderers;
};

void gather(const Object& o, Gathered& g) {
  if (!o.active_in_hierarchy()) return;
  for (const auto& c : o.components()) {
    if (!c->is_live()) continue;
    if (auto* r = dynamic_cast<const MeshRenderer*>(c.get())) {
      g.renderers.push_back(r);
    } else if (auto* cam = dynamic_cast<const Camera*>(c.get())) {
      if (!g.camera || cam->depth >= g.camera->depth) g.camera = cam;
    } else if (auto* l = dynamic_cast<const Light*>(c.get())) {
      if (!g.light && l->directional) g.light = l;
    }
  }
  for (const auto& ch : o.children()) gather(*ch, g);
}

void warn_once(std::set<std::string>& warned, const std::string& key, const std::string& text) {
  if (warned.insert(key).second) Log::warning(text);
}

// The view's six clip planes (left, right, bottom, top, near, far) from its matrix.
struct Frustum {
  std::array<std::array<float, 4>, 6> planes;
  explicit Frustum(const Mat4& vp) {
    for (int i = 0; i < 6; ++i) {
      const int row = i / 2;
      const float sign = i % 2 ? -1.0f : 1.0f;
      auto& p = planes[static_cast<std::size_t>(i)];
      for (int c = 0; c < 4; ++c) p[static_cast<std::size_t>(c)] = vp.at(3, c) + sign * vp.at(row, c);
      float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
      if (len > 0)
        for (float& x : p) x /= len;
    }
  }
  bool outside(Vec3 centre, float radius) const {
    for (const auto& p : planes)
      if (p[0] * centre.x + p[1] * centre.y + p[2] * centre.z + p[3] < -radius) return true;
    return false;
  }
};

std::string names_of_meshes() {
  std::string s;
  for (auto n : mesh_names()) s += std::string(n) + ", ";
  return s + std::string(kParticlesMesh);
}

}  // namespace

SceneView collect_scene(const World& world, float aspect, std::set<std::string>& warned) {
  Gathered g;
  for (const auto& r : world.roots()) gather(*r, g);

  const RenderSettings* set = world.find_state<RenderSettings>();
  const RenderSettings rs = set ? *set : RenderSettings{};
  SceneView v;
  v.ambient = rs.ambient;
  v.sky = rs.skybox ? rs.skybox->color : kDefaultSky;
  v.fog = rs.fog;
  v.fog_color = rs.fog_color;
  v.fog_density = rs.fog_density;
  if (g.light) {
    v.light_direction = g.light->object().forward().normalized();
    float k = g.light->intensity;
    v.light_color = {g.light->color.r * k, g.light->color.g * k, g.light->color.b * k, 1};
  }
  v.camera = g.camera;
  if (!g.camera) return v;

  const Object& co = g.camera->object();
  v.eye = co.position();
  v.far_clip = std::max(g.camera->far_clip, g.camera->near_clip + 0.01f);
  v.view = Mat4::view(v.eye, co.rotation());
  const float fov = std::clamp(g.camera->field_of_view, 1.0f, 179.0f);
  v.projection = Mat4::perspective(fov, aspect > 0 ? aspect : 1,
                                   std::max(g.camera->near_clip, 0.001f), v.far_clip);
  v.view_projection = v.projection * v.view;
  const Frustum frustum(v.view_projection);
  // Below these fractions of the screen's half height a mesh's next coarser build looks
  // the same.
  constexpr std::array<float, 2> kCoarseBelow{0.08f, 0.04f};
  const float tan_half_fov = std::tan(fov * 0.5f * 3.14159265f / 180);
  // Beyond this the fog lets through less than one step of an 8-bit colour: whatever lies
  // wholly past it would be drawn in the fog's colour, which the sky's horizon already is.
  constexpr float kFogOpaque = 2.355f;  // sqrt(ln 256)
  constexpr float kVertexFogReach = 0.1f;
  const float draw_distance = v.fogged() ? std::min(v.far_clip, kFogOpaque / v.fog_density) : v.far_clip;

  for (const MeshRenderer* r : g.renderers) {
    const Object& o = r->object();
    DrawItem item;
    const Material* m = r->material().get();
    if (r->mesh == kParticlesMesh) {
      item.material = m ? m : &kDefaultParticles;
      item.centre = o.position();
      item.extent = o.lossy_scale();
      v.particles.push_back(item);
      continue;
    }
    item.mesh = find_mesh(r->mesh);
    if (!item.mesh) {
      warn_once(warned, o.path() + "|" + r->mesh,
                "MeshRenderer on " + o.path() + ": unknown mesh '" + r->mesh + "' (expected " + names_of_meshes() +
                    "); not drawn");
      continue;
    }
    item.material = m ? m : &kDefaultMaterial;
    item.texture = texture_index(item.material->texture);
    if (item.texture < 0) {
      std::string expected;
      for (std::size_t i = 1; i < kTextureNames.size(); ++i) expected += (i > 1 ? ", " : "") + std::string(kTextureNames[i]);
      warn_once(warned, item.material->name + "|" + item.material->texture,
                "material '" + item.material->name + "': unknown texture '" + item.material->texture + "' (expected " +
                    expected + "); drawn plain");
      item.texture = 0;
    }
    Vec3 pos = o.position();
    Quat rot = o.rotation();
    Vec3 scl = o.lossy_scale();
    item.model = Mat4::pose(pos, rot, scl);
    // Whatever lies wholly outside the view, beyond the far clip included, costs no draw.
    Vec3 half = (item.mesh->bounds_max - item.mesh->bounds_min) * 0.5f;
    float radius = half.length() * std::max({std::fabs(scl.x), std::fabs(scl.y), std::fabs(scl.z)});
    const Vec3 centre = item.model.transform_point(item.mesh->bounds_min + half);
    const float centre_distance = distance(centre, v.eye);
    if (frustum.outside(centre, radius) || centre_distance - radius > draw_distance) continue;
    for (float below : kCoarseBelow)
      if (item.mesh->coarse && radius < below * centre_distance * tan_half_fov) item.mesh = item.mesh->coarse;
    item.normal = normal_matrix(rot, scl);
    item.eye_distance = distance(pos, v.eye);
    item.radius = radius;
    item.near_distance = std::max(centre_distance - radius, 0.0f);
    // Linear interpolation of exp(-(k d)^2) over an edge of length L errs by at most (k L)^2 / 4.
    item.fog_per_fragment = v.fog && radius * v.fog_density > kVertexFogReach;
    (item.material->color.a < 0.999f ? v.transparent : v.opaque).push_back(item);
  }
  // Nearest first, so that what lies behind fails the depth test before it is shaded; but
  // things as big as a good part of the view go last: that is the ground, which all else
  // stands on or in front of. Among what reaches the eye (the ground and the roads the
  // camera is over) the smaller go first, so a road hides the ground under it.
  const float big = 0.25f * draw_distance;
  std::sort(v.opaque.begin(), v.opaque.end(), [big](const DrawItem& a, const DrawItem& b) {
    const bool a_big = a.radius > big, b_big = b.radius > big;
    if (a_big != b_big) return b_big;
    return a.near_distance != b.near_distance ? a.near_distance < b.near_distance : a.radius < b.radius;
  });
  std::sort(v.transparent.begin(), v.transparent.end(),
            [](const DrawItem& a, const DrawItem& b) { return a.eye_distance > b.eye_distance; });
  return v;
}

Vec3 project_to_pixels(const SceneView& view, Vec3 p, float width, float height) {
  Vec3 ndc = view.view_projection.transform_point(p);
  return {(ndc.x * 0.5f + 0.5f) * width, (0.5f - ndc.y * 0.5f) * height, ndc.z};
}

}  // namespace br
