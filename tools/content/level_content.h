// One level's content from its description: start pose, driving route, route markers,
// stops with their passengers, the opening scene's sets, hazards and props. Checks the
// description against what the mode and level need before building anything.
#pragma once
#include "tools/content/content_model.h"
#include "tools/content/level_route.h"

namespace br::content {

// `instructions`: the objective texts, for the levels that bring their own objective panel.
ojson build_level(const LevelRoute& desc, const MapLayout& map, Registry& reg, const ojson& instructions);
// Where the level's bus stops stand (world coordinates), for the map to keep them in view.
std::vector<V2> stop_points(const LevelRoute& desc, const MapLayout& map);

}  // namespace br::content
