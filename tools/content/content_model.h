// What the generated content hands to the scene's scripts: the ids that fill the level
// arrays, the start poses and the registry's stop, passenger and marker fields, collected
// while the maps and levels are built. Also the measures every builder shares.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "tools/content/scene_json.h"

namespace br::content {

inline constexpr int kModes = 3;
inline constexpr int kLevels = 15;        // the menu offers levels 1 to 15
inline constexpr int kStopEntries = 20;   // mode 1 levels 1-10 at L - 1, mode 2 at L + 9

// Heights and offsets of the bus and its door (bus frame: x right, z forward).
inline constexpr double kBusY = 0.8;        // the body's origin above the road when it stands
inline constexpr double kFloorY = 0.6;      // where seated passengers' feet are
inline constexpr double kDoorAhead = 3.9;   // door, metres ahead of the bus's origin
inline constexpr double kStopTrigger = 4.5; // a stop's trigger lies this far past its stop pose

struct Registry {
  std::vector<std::string> levels[kModes], poses[kModes];
  std::vector<std::string> pickup, dummy, drop_point;  // kStopEntries each
  std::vector<std::string> passengers2, dummy2;        // levels 5 and 6
  std::vector<std::string> door_laser;                 // mode 2 levels 3 and 6
  std::vector<std::string> clapping;                   // mode 3 levels 1, 3, 9
  std::vector<std::string> mode3;                      // Mode3_Passengers entries 0-7
  std::map<std::string, std::string> single;           // registry field -> id
  std::vector<std::string> roads;                      // mode 1 road renderers
  std::vector<std::string> traffic;
  std::string environment, environment3;
  ojson group0;  // mode 3 level 2's seated group, a child of Sit_Drop_Point

  Registry();
};

// Shirt colours of generated people, by index.
const std::string& shirt(int i);

// Materials of everything the generator makes, added to the scene's library.
ojson generated_materials();

}  // namespace br::content
