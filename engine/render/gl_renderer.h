// The forward renderer: draws a gathered SceneView with OpenGL 3.3 core (through libepoxy)
// into the bound framebuffer: lit meshes with material colours and procedural textures,
// transparent ones blended after, rain particles, then the sky where nothing was drawn.
// Needs a current GL context for its whole life; depends on renderer_scene.h.
#pragma once
#include <map>
#include <set>
#include <string>

#include "engine/render/gl_program.h"
#include "engine/render/renderer_scene.h"

namespace br {

class GlRenderer {
 public:
  GlRenderer() = default;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;
  ~GlRenderer();

  // Compiles the shaders and uploads the meshes; false with `error` set when the context
  // cannot (too old a GL, a shader that does not compile).
  bool init(std::string& error);
  // Draws the world's frame into the bound framebuffer of width x height pixels at
  // `seconds` of real time (particles move with it). Clears to black when no camera renders.
  void draw(const World& world, int width, int height, double seconds);
  // The last frame's view: tests project known points through it.
  const SceneView& last_view() const { return view_; }

 private:
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int count = 0;
  };
  // `batched`: items of one mesh and material may draw together (opaque ones).
  void draw_items(const std::vector<DrawItem>& items, bool batched);
  void draw_particles(double seconds);
  void draw_sky();
  Color horizon() const;
  void set_frame_uniforms(const GlProgram& p);
  void release();

  // Mesh shader variants: fog kind * kFogStep + kTextured or not.
  static constexpr int kTextured = 1, kFogStep = 2;
  static constexpr int kNoFog = 0, kVertexFog = 1, kFragmentFog = 2;
  std::array<GlProgram, 6> mesh_programs_;
  GlProgram particle_program_, sky_program_;
  std::map<const MeshData*, GpuMesh> meshes_;
  std::array<unsigned, kTextureNames.size()> textures_{};  // [0] unused: no texture
  unsigned empty_vao_ = 0;
  // One row per drawn item: its model and normal matrices, as the mesh shader reads them.
  struct Instance {
    std::array<float, 16> model;
    std::array<float, 9> normal;
  };
  struct Batch {
    const MeshData* mesh;
    const Material* material;
    int texture;
    bool fog_per_fragment;
    std::size_t first, count, next;  // rows in instances_; next: the one to fill
  };
  // Kept between frames, so drawing allocates nothing once they have grown.
  std::vector<Batch> batches_;
  std::vector<std::size_t> batch_of_;
  std::vector<Instance> instances_;
  unsigned instance_vbo_ = 0;
  SceneView view_;
  std::set<std::string> warned_;
  bool ready_ = false;
};

}  // namespace br
