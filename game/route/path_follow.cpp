// The path follower's step, the path's rebuild from its children, and their registration.
#include "game/route/path_follow.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/scene/registry.h"

namespace br {
namespace {
void collect_below(const Object& o, std::vector<Ref<Object>>& out) {
  for (const auto& child : o.children()) {
    out.emplace_back(child.get());
    collect_below(*child, out);
  }
}
}  // namespace

void EditorPath::rebuild() {
  the_array.clear();
  collect_below(object(), the_array);
  path_objs = the_array;
}

// Reaching is judged from where the object stood when the frame began, so the waypoint
// switches in the frame that starts within reach of it.
void MovePathScript::update() {
  const std::vector<Ref<Object>>& points = path_follow->path_objs;
  const Vec3 target = at(points, current_way_point_id)->position();
  Object& self = object();
  const Vec3 from = self.position();
  const float d = distance(target, from);
  const float step = speed * world()->time().delta;
  const Vec3 next = d <= step || d == 0 ? target : from + (target - from) * (step / d);
  self.set_position(next);
  const Vec3 facing = target - next;
  // A fraction past 1 would turn beyond the facing, so a long frame stops on it.
  const float turn = std::min(1.0f, rotation_speed * world()->time().delta);
  if (facing.length() > 1e-6f) self.set_rotation(slerp(self.rotation(), look_rotation(facing), turn));
  if (d <= reach_distance_) ++current_way_point_id;
  if (current_way_point_id >= static_cast<int>(points.size())) current_way_point_id = 0;
}

namespace {
const Registration<EditorPath> path_reg("EditorPath", [](TypeBuilder<EditorPath>& t) {
  t.field("rayColor", &EditorPath::ray_color)
      .field("path_objs", &EditorPath::path_objs)
      .readonly("theArray", &EditorPath::working_array);
  t.op("rebuild", &EditorPath::rebuild);
});
const Registration<MovePathScript> follow_reg("MovePathScript", [](TypeBuilder<MovePathScript>& t) {
  t.field("PathFollow", &MovePathScript::path_follow)
      .field("currentWayPointID", &MovePathScript::current_way_point_id)
      .field("speed", &MovePathScript::speed)
      .readonly("reachDisance", &MovePathScript::reach_distance)
      .field("rotationSpeed", &MovePathScript::rotation_speed);
});
}  // namespace

}  // namespace br
