// Render components' registrations and the per-scene render settings.
#include "engine/render/components.h"

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace br {

// Gives a renderer its private material on first request, hands out the world's render settings
// and registers the render components. Later calls return the same copy until set_material()
// clears the owned mark.
Material& MeshRenderer::own_material() {
  if (!owned_) {
    Material copy = material_ ? *material_ : Material{};
    copy.name = (material_ ? material_->name : std::string("default")) + " (instance)";
    // Only this renderer's pointer moves to the copy, so others sharing the original see no
    // change. Without a material, the copy starts from the defaults as "default (instance)".
    material_ = std::make_shared<Material>(std::move(copy));
    owned_ = true;
  }
  return *material_;
}

RenderSettings& RenderSettings::of(World& world) { return world.state<RenderSettings>(); }

namespace {
const Registration<Camera> camera_reg("Camera", [](TypeBuilder<Camera>& t) {
  t.field("farClipPlane", &Camera::far_clip)
      .field("nearClipPlane", &Camera::near_clip)
      .field("fieldOfView", &Camera::field_of_view)
      .field("depth", &Camera::depth);
});
const Registration<Light> light_reg("Light", [](TypeBuilder<Light>& t) {
  t.field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("directional", &Light::directional)
      .field("range", &Light::range);
});
// The material goes through its setter so that assigning one clears owned_; otherwise
// own_material() would hand out the shared material for editing.
const Registration<MeshRenderer> renderer_reg("MeshRenderer", [](TypeBuilder<MeshRenderer>& t) {
  t.field("mesh", &MeshRenderer::mesh)
      .property("material", &MeshRenderer::material, &MeshRenderer::set_material);
});
}  // namespace

}  // namespace br
