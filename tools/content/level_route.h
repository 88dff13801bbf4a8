// The compact descriptions the generator reads: assets/levels/maps.json (the shared city and
// depot maps) and assets/levels/modeM/levelLL.json (one level's route and route events).
// A bad file is rejected with its path, the JSON path of the value and what was expected.
#pragma once
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/content/geometry.h"

namespace br::content {

class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Something placed on a map: a scenery actor, a city door or a barrier gate.
struct Placement {
  std::string type;
  V2 at;
  double heading = 0;
};

struct MapLayout {
  std::string name;
  V2 origin;
  double lane = 2;                 // driving line: metres right of the street centre
  std::string style;               // "city" or "depot"
  std::vector<std::pair<V2, V2>> roads;  // map-local street pieces, each one renderer
  std::vector<Placement> placements;
  std::vector<std::vector<V2>> traffic;  // looping paths of traffic
};

struct RouteEvent {
  std::string type;
  double at = 0;         // metres along the driving line
  double side = 0;       // "hurdle", "Hurdle": metres right (+) or left (-) of the line
  double laser = 0;      // "DoorLaser": where its barrier stands
  std::string scene;     // "Mid_CutScene": what plays
  bool finish = false;   // "Drop": the stop is also the finish bay
  std::vector<V2> branch;  // "FailMessage": the wrong street from a junction of the route; `at` is metres along it
  std::string where;     // "file: events[i]" for messages
};

struct LevelRoute {
  int mode = 0, level = 0;
  std::filesystem::path file;
  std::vector<V2> route;             // map-local street nodes
  std::vector<RouteEvent> events;
};

std::map<std::string, MapLayout> read_maps(const std::filesystem::path& file);
LevelRoute read_level(const std::filesystem::path& file, int mode, int level);

// The route event types a level file may name.
const std::vector<std::string>& event_types();

}  // namespace br::content
