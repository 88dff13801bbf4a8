// What the renderer draws: cameras, lights and mesh renderers, plus the scene's render
// settings (skybox, ambient light, fog). Headless these are state only.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/render/material.h"

namespace br {

class Camera : public Behaviour {
 public:
  float far_clip = 1000;
  float near_clip = 0.3f;
  float field_of_view = 60;
  float depth = 0;  // the active camera with the highest depth renders
};

class Light : public Behaviour {
 public:
  Color color{1, 0.96f, 0.9f, 1};
  float intensity = 1;
  bool directional = true;
  float range = 10;  // point lights
};

class MeshRenderer : public Behaviour {
 public:
  // A primitive (box, cylinder, sphere, capsule, plane) or a registered shape
  // (renderer_mesh.h).
  std::string mesh = "box";

  const MaterialRef& material() const { return material_; }
  void set_material(MaterialRef m) {
    material_ = std::move(m);
    owned_ = false;
  }
  // This renderer's own copy, made on first use.
  Material& own_material();

 private:
  MaterialRef material_;
  bool owned_ = false;
};

// Per-scene, one per world; a scene load resets it from the scene file.
struct RenderSettings {
  MaterialRef skybox;
  Color ambient{0.45f, 0.45f, 0.5f, 1};
  bool fog = false;
  Color fog_color{0.7f, 0.75f, 0.8f, 1};
  float fog_density = 0.004f;

  static RenderSettings& of(World& world);
};

}  // namespace br
