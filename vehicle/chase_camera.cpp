// View cycling and the rig pose of each view.
#include "vehicle/chase_camera.h"

#include "vehicle/line_of_sight.h"
#include "vehicle/vehicle_controller.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/scene/registry.h"

namespace br {

// Each late update picks the body to follow and writes the rig's pose for the current view. Every
// change of view goes through land, which stores the view, raises snap_ and then calls the
// listeners. place reads and clears snap_, so the first pose of a view is a jump and later ones
// can ease or turn from it. A change made while there is nothing to follow keeps its jump until a
// body appears.
const char* camera_view_name(CameraView v) {
  switch (v) {
    case CameraView::third_person: return "third_person";
    case CameraView::in_cab: return "in_cab";
    case CameraView::wheel: return "wheel";
    case CameraView::fixed: return "fixed";
    case CameraView::cinematic: return "cinematic";
    case CameraView::top: return "top";
  }
  return "?";
}

namespace {
constexpr float kWallMargin = 0.4f;  // m: the camera stops this far in front of what blocks its view

// One switch serves both accessors: a const camera yields a const reference, a mutable one a flag
// that can be assigned.
template <class Camera>
auto& view_switch(Camera& c, CameraView v) {
  switch (v) {
    case CameraView::third_person: return c.third_person_view;
    case CameraView::in_cab: return c.in_cab_view;
    case CameraView::wheel: return c.wheel_view;
    case CameraView::fixed: return c.fixed_view;
    case CameraView::cinematic: return c.cinematic_view;
    case CameraView::top: break;
  }
  return c.top_view;
}
}  // namespace

bool ChaseCamera::view_enabled(CameraView v) const { return view_switch(*this, v); }
void ChaseCamera::set_view_enabled(CameraView v, bool on) { view_switch(*this, v) = on; }

void ChaseCamera::set_view(CameraView v) { land(v); }

void ChaseCamera::set_view_index(int i) {
  // An index past the end would make a CameraView that no case in place handles, leaving the rig
  // unmoved.
  if (i < 0 || i >= kCameraViewCount) throw_fault("camera view " + std::to_string(i) + " does not exist");
  land(static_cast<CameraView>(i));
}

void ChaseCamera::next_view() {
  // Stops one short of a full round, so the current view is not landed on again. From top, index
  // 5, step 1 wraps to (5 + 1) % 6 = 0, third_person.
  for (int step = 1; step < kCameraViewCount; ++step) {
    auto v = static_cast<CameraView>((static_cast<int>(view_) + step) % kCameraViewCount);
    if (view_enabled(v)) {
      land(v);
      return;
    }
  }
}

void ChaseCamera::land(CameraView v) {
  view_ = v;
  snap_ = true;
  auto listeners = listeners_;  // a listener may subscribe another
  for (auto& fn : listeners) fn(v);
}

void ChaseCamera::late_update() {
  // Handled before placing, so the new view is posed in the same frame.
  if (world()->input().next_view) next_view();
  Object* t = target.get();
  // The scene may show another body than the authored target: follow the vehicle in play,
  // looking for it again only when the one followed is gone.
  if (!t || !t->active_in_hierarchy()) {
    Object* f = followed_.get();
    if (!f || !f->active_in_hierarchy()) {
      auto* v = world()->find_first<VehicleController>();
      followed_ = v ? &v->object() : nullptr;
    }
    t = followed_.get();
  }
  if (t) place(*t, world()->time().delta);
}

void ChaseCamera::place(const Object& t, float dt) {
  Object& rig = object();
  const Vec3 up{0, 1, 0};
  const Vec3 aim = t.position() + up * look_height;
  Vec3 flat = t.forward();
  flat.y = 0;
  // A target pointing straight up or down has no flat heading to normalise, so +z stands in.
  flat = flat.length() > 1e-4f ? flat.normalized() : Vec3{0, 0, 1};
  const bool snap = snap_;
  snap_ = false;

  switch (view_) {
    case CameraView::third_person: {
      const Vec3 spot = t.position() - flat * distance_ + up * height;
      // At sharpness 5 and a 1/60 s frame, about 8% of the gap closes; the exponential keeps the
      // pace the same at other frame rates.
      const float k = snap ? 1.0f : 1.0f - std::exp(-follow_sharpness * dt);
      // Eased toward its spot, then pulled in along the line of sight in front of any wall.
      rig.set_position(clear_sight(*world(), aim, lerp(rig.position(), spot, k), kWallMargin));
      rig.set_rotation(look_rotation(aim - rig.position()));
      break;
    }
    case CameraView::in_cab:
      // Taken through the target's full transform, so the eye pitches and rolls with the body.
      rig.set_position(t.transform_point(cab_offset));
      rig.set_rotation(t.rotation());
      break;
    case CameraView::wheel:
      rig.set_position(t.transform_point(wheel_offset));
      rig.set_rotation(t.rotation());
      break;
    case CameraView::fixed:
      // Stays where the view began, beside the road, and watches the bus go by.
      if (snap) rig.set_position(t.position() + flat * distance_ * 2 + Vec3{distance_, height, 0});
      rig.set_rotation(look_rotation(aim - rig.position()));
      break;
    case CameraView::cinematic: {
      // Angle 0 is straight behind the target. The fmod keeps the angle small, so float precision
      // holds however long the view runs.
      orbit_ = snap ? 0 : std::fmod(orbit_ + orbit_speed * dt, 360.0f);
      const Vec3 around = Quat::axis_angle(up, orbit_).rotate(-flat);
      rig.set_position(clear_sight(*world(), aim, t.position() + around * (distance_ * 1.5f) + up * (height * 0.6f), kWallMargin));
      rig.set_rotation(look_rotation(aim - rig.position()));
      break;
    }
    case CameraView::top:
      rig.set_position(clear_sight(*world(), aim, t.position() + up * (distance_ * 2 + height), kWallMargin));
      // World up is parallel to this line of sight, so the target's heading serves as the
      // picture's up direction.
      rig.set_rotation(look_rotation(-up, flat));
      break;
  }
}

namespace {
const Registration<ChaseCamera> reg("ChaseCamera", [](TypeBuilder<ChaseCamera>& t) {
  t.field("target", &ChaseCamera::target);
  t.property<float>("distance", &ChaseCamera::distance, &ChaseCamera::set_distance);
  t.field("height", &ChaseCamera::height);
  t.field("look_height", &ChaseCamera::look_height);
  t.field("follow_sharpness", &ChaseCamera::follow_sharpness);
  t.field("cab_offset", &ChaseCamera::cab_offset);
  t.field("wheel_offset", &ChaseCamera::wheel_offset);
  t.field("orbit_speed", &ChaseCamera::orbit_speed);
  t.field("third_person_view", &ChaseCamera::third_person_view);
  t.field("in_cab_view", &ChaseCamera::in_cab_view);
  t.field("wheel_view", &ChaseCamera::wheel_view);
  t.field("fixed_view", &ChaseCamera::fixed_view);
  t.field("cinematic_view", &ChaseCamera::cinematic_view);
  t.field("top_view", &ChaseCamera::top_view);
  // Bound as a property so that a write passes the range check and land, with its jump and
  // listeners.
  t.property<int>("view", &ChaseCamera::view_index, &ChaseCamera::set_view_index);
  t.op("next_view", &ChaseCamera::next_view);
});
}  // namespace

}  // namespace br
