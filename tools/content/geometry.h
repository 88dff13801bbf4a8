// Plane geometry of the generated routes and maps: points on the ground (x, z), headings in
// degrees (0 faces +z, 90 faces +x), and the driving line of a route, offset from the street
// centreline into the right-hand lane. Depends on nothing.
#pragma once
#include <cmath>
#include <vector>

namespace br::content {

struct V2 {
  double x = 0, z = 0;
};
inline V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.z + b.z}; }
inline V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.z - b.z}; }
inline V2 operator*(V2 a, double s) { return {a.x * s, a.z * s}; }
inline double dot(V2 a, V2 b) { return a.x * b.x + a.z * b.z; }
inline double length(V2 a) { return std::sqrt(dot(a, a)); }

struct V3 {
  double x = 0, y = 0, z = 0;
};
inline V3 at_height(V2 p, double y) { return {p.x, y, p.z}; }

// Where something stands on the ground and which way it faces.
struct Pose {
  V2 p;
  double heading = 0;  // degrees

  V2 forward() const;
  V2 right() const;
  // The point `side` metres to the right and `ahead` metres forward of this pose.
  V2 offset(double side, double ahead) const;
  Pose turned(double degrees) const { return {p, heading + degrees}; }
};

double heading_of(V2 direction);
// Distance from `p` to the segment a-b.
double distance_to_segment(V2 p, V2 a, V2 b);

// A route's driving line: the street nodes shifted `lane` metres to the right of travel,
// corners where the shifted segments meet.
class DrivingLine {
 public:
  DrivingLine(const std::vector<V2>& street_nodes, double lane);

  double length() const { return total_; }
  // The pose `d` metres along the line (clamped to its ends), facing along its segment.
  Pose pose_at(double d) const;
  // Distances along the line of its corners (interior points).
  std::vector<double> corner_distances() const;
  const std::vector<V2>& points() const { return points_; }

 private:
  std::vector<V2> points_;
  std::vector<double> cumulative_;  // distance at each point
  double total_ = 0;
};

}  // namespace br::content
