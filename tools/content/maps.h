// The shared maps: the mode-1 city (the mode's scenery object, with the 14 roads that night
// repaints), the mode-3 old town with its city doors and barrier gates, and the mode-2 depot
// yard; with their buildings, trees, traffic loops and scenery actors.
#pragma once
#include "tools/content/content_model.h"
#include "tools/content/level_route.h"

namespace br::content {

// The map's root object. Registers mode 1's road renderers and the first traffic cars.
// No tree stands within kStopClearance of a point of `stops` (world coordinates), so that
// nothing hides a bus and its passengers at a stop.
inline constexpr double kStopClearance = 16;
ojson build_map(const MapLayout& map, Registry& reg, const std::vector<V2>& stops = {});
// The traffic of a map, kept outside its scenery object.
ojson build_traffic(const MapLayout& map, Registry& reg);

V2 to_world(const MapLayout& map, V2 local);
// The placement types a map may name.
const std::vector<std::string>& placement_types();

}  // namespace br::content
