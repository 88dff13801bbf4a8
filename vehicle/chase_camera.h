// ChaseCamera: moves the camera rig (its own object) to follow the target, the bus. The
// renderer's camera sits on the rig's first child's first child; only the rig is moved here.
// Views cycle third_person, in_cab, wheel, fixed, cinematic, top, skipping those switched off.
// The third-person rig never stands behind a wall: it pulls in along its line of sight.
// Depends on engine/core and the line-of-sight ray.
#pragma once
#include <functional>
#include <vector>

#include "engine/core/script.h"
#include "engine/core/math.h"

namespace br {

class Object;

enum class CameraView { third_person, in_cab, wheel, fixed, cinematic, top };
inline constexpr int kCameraViewCount = 6;
const char* camera_view_name(CameraView v);

class ChaseCamera : public Script {
 public:
  Ref<Object> target;
  float height = 3.5f;              // third person: rig above the target (m)
  float look_height = 1.5f;         // the point looked at, above the target's origin (m)
  float follow_sharpness = 5.0f;    // 1/s: how fast the third-person rig closes on its spot
  Vec3 cab_offset{0, 2.4f, 3.2f};   // in-cab eye, in the target's frame
  Vec3 wheel_offset{1.7f, 0.7f, 2.4f};
  float orbit_speed = 12.0f;        // cinematic: degrees per second around the target
  // Which views the cycle visits.
  bool third_person_view = true, in_cab_view = true, wheel_view = true, fixed_view = true, cinematic_view = true,
       top_view = true;

  // Third-person distance behind the target (m).
  float distance() const { return distance_; }
  void set_distance(float d) { distance_ = d < 0.5f ? 0.5f : d; }

  CameraView view() const { return view_; }
  // Lands on `v` even when it is switched off (an explicit choice), telling the listeners.
  void set_view(CameraView v);
  // The next switched-on view in the cycle; stays put when no other view is on.
  void next_view();
  bool view_enabled(CameraView v) const;
  void set_view_enabled(CameraView v, bool on);
  // The view as its index in the cycle, for the console and scene files.
  int view_index() const { return static_cast<int>(view_); }
  void set_view_index(int i);
  void add_view_listener(std::function<void(CameraView)> fn) { listeners_.push_back(std::move(fn)); }

  void late_update() override;

 private:
  void land(CameraView v);
  void place(const Object& t, float dt);

  Ref<Object> followed_;  // the active vehicle, while the authored target is hidden

  float distance_ = 10.0f;
  CameraView view_ = CameraView::third_person;
  std::vector<std::function<void(CameraView)>> listeners_;
  bool snap_ = true;  // jump to the spot instead of easing there (first frame, new view)
  float orbit_ = 0;   // degrees
};

}  // namespace br
