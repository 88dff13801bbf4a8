// The carriageway rule of route markers: a marker spans the whole road the player may use
// where it stands (both lanes and the shoulder up to the kerb's outer edge) and is deep
// enough that the fastest bus cannot pass it between two physics steps. Depends on geometry.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "tools/content/geometry.h"

namespace br::content {

inline constexpr double kRoadHalf = 4;        // road pieces are 8 m wide
inline constexpr double kCarriageHalf = 7.5;  // the lanes, the kerb and the pavement on each side
inline constexpr double kPhysicsStep = 0.02;  // s
inline constexpr double kFastestBus = 100;    // km/h: the highest top speed a bus may have

// A marker's trigger seen from above: its pose, and its box's centre (metres right of the
// pose), width across and depth along the pose's heading.
struct MarkerSpan {
  std::string name;
  Pose pose;
  double centre = 0, width = 0, depth = 0;
};

// What is wrong with `m` on `streets` (street centre pieces, world coordinates): empty when
// it spans the street it stands on, otherwise the gap or the depth at fault.
std::string marker_fault(const MarkerSpan& m, const std::vector<std::pair<V2, V2>>& streets);

}  // namespace br::content
