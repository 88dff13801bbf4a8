// Headings, offsets and the driving line's corners and poses.
#include "tools/content/geometry.h"

#include <algorithm>
#include <stdexcept>

namespace br::content {
namespace {
// Turns route nodes into a line shifted to one side, and converts between headings, directions and
// distances. The DrivingLine constructor fills points_ and cumulative_ in step, one distance per
// point, and the queries rely on that pairing. Headings run clockwise from +z, hence sine for x
// and cosine for z.
constexpr double kPi = 3.14159265358979323846;
double rad(double deg) { return deg * kPi / 180; }

// Where lines a + t*da and b + s*db cross; `a` when they are parallel.
V2 crossing(V2 a, V2 da, V2 b, V2 db) {
  const double den = da.x * db.z - da.z * db.x;
  if (std::fabs(den) < 1e-9) return a;
  const V2 w = b - a;
  const double t = (w.x * db.z - w.z * db.x) / den;
  return a + da * t;
}
}  // namespace

V2 Pose::forward() const { return {std::sin(rad(heading)), std::cos(rad(heading))}; }
V2 Pose::right() const { return {std::cos(rad(heading)), -std::sin(rad(heading))}; }
V2 Pose::offset(double side, double ahead) const { return p + right() * side + forward() * ahead; }

double heading_of(V2 d) {
  // x comes first so that the angle is measured from +z: (1, 0) gives 90, and (-1, 0) gives -90,
  // then 270.
  double h = std::atan2(d.x, d.z) * 180 / kPi;
  if (h < 0) h += 360;
  return h;
}

double distance_to_segment(V2 p, V2 a, V2 b) {
  const V2 ab = b - a;
  const double len2 = dot(ab, ab);
  // Clamping keeps the nearest point on the segment; a zero-length segment measures to `a`.
  const double t = len2 > 0 ? std::clamp(dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
  return length(p - (a + ab * t));
}

// Nodes (0,0), (0,100), (100,100) with lane 2 give points (2,0), (2,98), (100,98) and distances 0,
// 98, 196.
DrivingLine::DrivingLine(const std::vector<V2>& nodes, double lane) {
  if (nodes.size() < 2) throw std::invalid_argument("a route needs at least two points");
  std::vector<V2> dirs;
  for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
    const V2 d = nodes[i + 1] - nodes[i];
    // The division below needs a non-zero length. The qualified name is required because the
    // member length() hides the free function.
    if (content::length(d) < 1e-6) throw std::invalid_argument("a route repeats a point");
    dirs.push_back(d * (1 / content::length(d)));
  }
  auto right_of = [](V2 d) { return V2{d.z, -d.x}; };
  points_.push_back(nodes.front() + right_of(dirs.front()) * lane);
  for (std::size_t i = 1; i + 1 < nodes.size(); ++i)
    points_.push_back(crossing(nodes[i - 1] + right_of(dirs[i - 1]) * lane, dirs[i - 1],
                               nodes[i] + right_of(dirs[i]) * lane, dirs[i]));
  points_.push_back(nodes.back() + right_of(dirs.back()) * lane);
  cumulative_.push_back(0);
  for (std::size_t i = 1; i < points_.size(); ++i) cumulative_.push_back(cumulative_.back() + content::length(points_[i] - points_[i - 1]));
  total_ = cumulative_.back();
}

Pose DrivingLine::pose_at(double d) const {
  d = std::clamp(d, 0.0, total_);
  // Exactly on a corner the next segment wins, so the pose already faces the new way.
  std::size_t i = 0;
  while (i + 2 < points_.size() && cumulative_[i + 1] <= d) ++i;
  const V2 a = points_[i], b = points_[i + 1];
  const double seg = cumulative_[i + 1] - cumulative_[i];
  const double t = seg > 0 ? (d - cumulative_[i]) / seg : 0;
  return {a + (b - a) * t, heading_of(b - a)};
}

std::vector<double> DrivingLine::corner_distances() const {
  // Drops both ends; a two-point route yields an empty list.
  return {cumulative_.begin() + 1, cumulative_.end() - 1};
}

}  // namespace br::content
