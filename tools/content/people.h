// Generated people: passenger groups with their boarding and alighting walkers and walking
// paths, the standing figures that wait in their place, and bystanders at finishes.
// Depends on the scene builders and the shared measures.
#pragma once
#include <string>
#include <vector>

#include "tools/content/content_model.h"

namespace br::content {

// A stop as the walkers see it: the bus's stop pose and where waiting people stand.
struct StopFrame {
  Pose stop;
  double stand_side = 3.3;  // metres right of the driving line
  double ground = 0.15;     // height of the pavement
};

struct GroupPlan {
  std::string id;
  int count = 4;
  int first_seat = 0;        // seat of child 0 on Sit_Drop_Point (modes 1 and 3)
  bool world_seats = false;  // mode 2: seats where the bus stands at the boarding stop
  bool walk_on_show = false; // boarding walkers enabled: showing the group boards it
  bool hidden = false;
  double alight_ahead = 0;   // where on the pavement it gathers after alighting, past the door
};

// Objects the walkers walk to; the caller puts them in the level.
struct PathPoints {
  std::string prefix;
  ojson container;
  std::string point(V3 at, const std::string& name);
};

// A group waiting at `board`, alighting at `alight` (or at its own stop when there is none).
ojson waiting_group(const GroupPlan& g, const StopFrame& board, const StopFrame* alight, PathPoints& paths);
// Mode 3 level 2's group: seated on Sit_Drop_Point from the start, alighting at `alight`.
ojson seated_group(const std::string& id, int first_seat, const StopFrame& alight, PathPoints& paths);
// Figures standing where a group waits, until the group itself is shown.
ojson standing_figures(const std::string& id, int count, const StopFrame& board);
// People beside the road who clap when the bus finishes.
ojson bystanders(const std::string& id, const StopFrame& at);

}  // namespace br::content
