// The carriageway rule of the content generator: a marker spans the street it stands on,
// both lanes and the shoulders, and is deep enough for the fastest bus's physics step.
#include <gtest/gtest.h>

#include "tools/content/marker_span.h"

namespace br::content {
namespace {

TEST(MarkerSpan, CoversTheWholeCarriagewayOrSaysWhatItMisses) {
  // One street along +z at x = 0; markers stand 2 m right of it, in the right lane.
  const std::vector<std::pair<V2, V2>> streets = {{{0, -100}, {0, 100}}, {{-100, 50}, {100, 50}}};
  const Pose lane{{2, 0}, 0};
  struct Case {
    MarkerSpan marker;
    std::string says;  // empty: it spans the street
  };
  const Case cases[] = {
      {{"Whole", lane, -2, 15, 3}, ""},
      {{"Wider", lane, -2, 20, 1}, ""},
      {{"LaneOnly", lane, 0, 5.5, 3}, "marker 'LaneOnly' leaves a gap of 6.75 m on the left of the carriageway"},
      {{"Shifted", lane, 0, 15, 3}, "marker 'Shifted' leaves a gap of 2.00 m on the left of the carriageway"},
      {{"Thin", lane, -2, 15, 0.3}, "marker 'Thin' is 0.30 m deep: a bus at 100 km/h moves 0.56 m per physics step"},
      {{"Across", Pose{{2, 0}, 90}, -2, 15, 3}, "marker 'Across' stands on no street along its heading"},
      {{"Cross", Pose{{20, 48}, 90}, -2, 15, 3}, ""},  // on the crossing street, facing along it
      {{"Off", Pose{{40, 0}, 0}, -2, 15, 3}, "marker 'Off' stands on no street along its heading"},
  };
  for (const Case& c : cases) EXPECT_EQ(marker_fault(c.marker, streets), c.says) << c.marker.name;
}

}  // namespace
}  // namespace br::content
