// Copies the wheel's pose until the vehicle has given it one.
#include "vehicle/wheel_visual.h"

#include "engine/core/object.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/registry.h"

namespace br {

void WheelVisual::late_update() {
  const Object* o = wheel.get();
  const WheelCollider* w = o ? o->get_component<WheelCollider>() : nullptr;
  // Before the vehicle's first step the wheel has no pose yet: stay where authored.
  if (!w || (w->wheel_position() == Vec3{} && w->wheel_rotation() == Quat{})) return;
  object().set_position(w->wheel_position());
  object().set_rotation(w->wheel_rotation());
}

namespace {
const Registration<WheelVisual> reg("WheelVisual", [](TypeBuilder<WheelVisual>& t) { t.field("wheel", &WheelVisual::wheel); });
}  // namespace

}  // namespace br
