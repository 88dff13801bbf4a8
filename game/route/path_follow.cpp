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
  theArray.clear();
  collect_below(object(), theArray);
  path_objs = theArray;
}

// Reaching is judged from where the object stood when the frame began, so the waypoint
// switches in the frame that starts within reach of it.
void MovePathScript::update() {
  const std::vector<Ref<Object>>& points = PathFollow->path_objs;
  const Vec3 target = at(points, currentWayPointID)->position();
  Object& self = object();
  const Vec3 from = self.position();
  const float d = distance(target, from);
  const float step = speed * world()->time().delta;
  const Vec3 next = d <= step || d == 0 ? target : from + (target - from) * (step / d);
  self.set_position(next);
  const Vec3 facing = target - next;
  // A fraction past 1 would turn beyond the facing, so a long frame stops on it.
  const float turn = std::min(1.0f, rotationSpeed * world()->time().delta);
  if (facing.length() > 1e-6f) self.set_rotation(slerp(self.rotation(), look_rotation(facing), turn));
  if (d <= reachDisance) ++currentWayPointID;
  if (currentWayPointID >= static_cast<int>(points.size())) currentWayPointID = 0;
}

namespace {
const Registration<EditorPath> path_reg("EditorPath", [](TypeBuilder<EditorPath>& t) {
  t.field("rayColor", &EditorPath::rayColor)
      .field("path_objs", &EditorPath::path_objs)
      .readonly("theArray", &EditorPath::working_array);
  t.op("rebuild", &EditorPath::rebuild);
});
const Registration<MovePathScript> follow_reg("MovePathScript", [](TypeBuilder<MovePathScript>& t) {
  t.field("PathFollow", &MovePathScript::PathFollow)
      .field("currentWayPointID", &MovePathScript::currentWayPointID)
      .field("speed", &MovePathScript::speed)
      .readonly("reachDisance", &MovePathScript::reach_distance)
      .field("rotationSpeed", &MovePathScript::rotationSpeed);
});
}  // namespace

}  // namespace br
