// The scrolling, circling and spinning steps and their registration.
#include "game/route/scenery_motion.h"

#include "engine/core/world.h"
#include "engine/render/components.h"
#include "engine/scene/registry.h"
#include "engine/core/require.h"

namespace br {
namespace {
constexpr Vec3 kUp{0, 1, 0};
}  // namespace

void MovingTextures::update() {
  Material& m = require_component<MeshRenderer>(object()).own_material();
  m.texture_offset = {static_cast<float>(world()->time().time) * speed, 0, 0};
}

void CameraRotateAround::on_awake() { world()->state<Ref<CameraRotateAround>>() = this; }

// Turns about the vertical through the centre: the object moves on the circle and turns
// with it, keeping its facing relative to the centre.
void CameraRotateAround::update() {
  if (!check_for_rotate) return;
  const Quat turn = Quat::axis_angle(kUp, speed * world()->time().delta);
  const Vec3 centre = player->position();
  Object& o = *rotate_camera;
  o.set_position(centre + turn.rotate(o.position() - centre));
  o.set_rotation(turn * o.rotation());
}

void ObjectRotation::start() { world()->state<Ref<ObjectRotation>>() = this; }

// Each set axis adds its own turn, about the object's own axes, in x, y, z order.
void ObjectRotation::update() {
  const float degrees = speed * world()->time().delta;
  Object& o = object();
  if (x) o.set_local_rotation(o.local_rotation() * Quat::axis_angle({1, 0, 0}, degrees));
  if (y) o.set_local_rotation(o.local_rotation() * Quat::axis_angle({0, 1, 0}, degrees));
  if (z) o.set_local_rotation(o.local_rotation() * Quat::axis_angle({0, 0, 1}, degrees));
}

namespace {
const Registration<MovingTextures> textures_reg("MovingTextures", [](TypeBuilder<MovingTextures>& t) {
  t.field("speed", &MovingTextures::speed);
});
const Registration<CameraRotateAround> circle_reg("CameraRotateAround", [](TypeBuilder<CameraRotateAround>& t) {
  t.instance_field("instance")
      .field("RotateCamera", &CameraRotateAround::rotate_camera)
      .field("Player", &CameraRotateAround::player)
      .field("CheckForRotate", &CameraRotateAround::check_for_rotate)
      .field("speed", &CameraRotateAround::speed);
});
const Registration<ObjectRotation> spin_reg("ObjectRotation", [](TypeBuilder<ObjectRotation>& t) {
  t.field("speed", &ObjectRotation::speed)
      .field("x", &ObjectRotation::x)
      .field("y", &ObjectRotation::y)
      .field("z", &ObjectRotation::z)
      .instance_field("Instance");
});
}  // namespace

}  // namespace br
