// The street a marker stands on is the road piece along its heading nearest its centre; the
// carriageway is that street's centre line plus and minus kCarriageHalf.
#include "tools/content/marker_span.h"

#include <cmath>
#include <cstdio>

namespace br::content {
namespace {
std::string metres(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f m", v);
  return buf;
}
}  // namespace

std::string marker_fault(const MarkerSpan& m, const std::vector<std::pair<V2, V2>>& streets) {
  const V2 right = m.pose.right(), forward = m.pose.forward();
  // At 100 km/h and 0.02 s this is 27.78 * 0.02 = 0.56 m, the least depth a marker may have.
  const double step = kFastestBus / 3.6 * kPhysicsStep;
  if (m.depth < step)
    return "marker '" + m.name + "' is " + metres(m.depth) + " deep: a bus at " + std::to_string(static_cast<int>(kFastestBus)) +
           " km/h moves " + metres(step) + " per physics step";
  const V2 centre = m.pose.p + right * m.centre;
  // The large start value makes an empty street list, or one with no parallel piece, end in the
  // "no street" answer.
  double best = 1e9, street_side = 0;
  for (const auto& [a, b] : streets) {
    const V2 d = b - a;
    const double len = length(d);
    // Zero-length pieces have no direction to divide out. The outer fabs accepts a street drawn
    // either way; 1e-3 on the cosine allows about 2.5 degrees of tilt.
    if (len < 1e-6 || std::fabs(std::fabs(dot(d * (1 / len), forward)) - 1) > 1e-3) continue;
    const double dist = distance_to_segment(centre, a, b);
    if (dist < best) best = dist, street_side = dot(a - m.pose.p, right);
  }
  if (best > kCarriageHalf) return "marker '" + m.name + "' stands on no street along its heading";
  // Both gaps are measured to the right of the pose. With street_side -2 the carriageway runs from
  // -9.5 to 5.5; a marker centred at -2 and 14 wide starts at -9, a left gap of 0.5.
  const double left_gap = (m.centre - m.width / 2) - (street_side - kCarriageHalf);
  const double right_gap = (street_side + kCarriageHalf) - (m.centre + m.width / 2);
  if (left_gap > 0.01) return "marker '" + m.name + "' leaves a gap of " + metres(left_gap) + " on the left of the carriageway";
  if (right_gap > 0.01) return "marker '" + m.name + "' leaves a gap of " + metres(right_gap) + " on the right of the carriageway";
  return "";
}

}  // namespace br::content
