// Waypoint paths and the objects that follow them: EditorPath holds its waypoints in
// order, MovePathScript moves its object along one, turning toward the next waypoint,
// and starts over after the last. Depends on engine/core only.
#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/core/script.h"

namespace br {

class EditorPath : public Script {
 public:
  Color ray_color{1, 1, 1, 1};  // for drawing the path while authoring
  std::vector<Ref<Object>> path_objs;

  // Authoring: every object below the path, depth first, becomes a waypoint in that order.
  void rebuild();
  const std::vector<Ref<Object>>& working_array() const { return the_array; }

 private:
  std::vector<Ref<Object>> the_array;
};

class MovePathScript : public Script {
 public:
  Ref<EditorPath> path_follow;
  int current_way_point_id = 0;
  float speed = 0;          // units per second
  float rotation_speed = 5;  // fraction of the turn per second

  void update() override;
  float reach_distance() const { return reach_distance_; }

 private:
  float reach_distance_ = 1;
};

}  // namespace br
