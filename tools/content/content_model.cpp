// Registry sizes, the people's looks and the generated materials.
#include "tools/content/content_model.h"

namespace br::content {

// Supplies the empty slots, look names and material table that the rest of generation fills or
// refers to. The constructor gives the indexed arrays their full length in empty strings, so
// builders can write entries in whatever order and the later completeness check can spot one left
// empty. Lists without a fixed size, such as roads and traffic, start empty. The names from
// shirt() are also keys in generated_materials(), so the two must change together.
Registry::Registry()
    : pickup(kStopEntries), dummy(kStopEntries), drop_point(kStopEntries), passengers2(2), dummy2(2), door_laser(2),
      clapping(3), mode3(8) {
  for (int m = 0; m < kModes; ++m) {
    levels[m].resize(kLevels);
    poses[m].resize(kLevels);
  }
}

const std::string& shirt(int i) {
  // Static, so the returned reference stays valid after the call.
  static const std::string looks[] = {"shirt_red", "shirt_blue", "shirt_green", "shirt_yellow", "shirt_purple",
                                      "shirt_orange", "shirt_teal", "shirt_grey", "shirt_pink", "shirt_white"};
  // Wraps an index into 0 to 9, negatives included: 12 gives 2, and -1 gives (-1 + 10) % 10 = 9.
  return looks[((i % 10) + 10) % 10];
}

ojson generated_materials() {
  auto c = [](double r, double g, double b) { return ojson{{"color", ojson::array({r, g, b})}}; };
  auto t = [](double r, double g, double b, const char* tex, double sx, double sy) {
    return ojson{{"color", ojson::array({r, g, b})}, {"texture", tex}, {"textureScale", ojson::array({sx, sy, 0})}};
  };
  ojson m = ojson::object();
  m["grass"] = t(0.33, 0.55, 0.24, "grass", 40, 40);
  m["concrete"] = t(0.62, 0.62, 0.6, "noise", 20, 20);
  m["pavement"] = t(0.72, 0.71, 0.68, "checker", 2, 40);
  m["depot_floor"] = t(0.42, 0.42, 0.44, "noise", 3, 3);
  m["depot_line"] = c(0.95, 0.85, 0.2);
  m["depot_walkway"] = t(0.55, 0.56, 0.6, "stripes", 1, 20);
  m["brick"] = t(0.78, 0.42, 0.3, "bricks", 1, 1);
  m["stone"] = t(0.7, 0.66, 0.58, "bricks", 1, 1);
  m["plaster"] = c(0.9, 0.86, 0.76);
  m["leaves"] = c(0.22, 0.5, 0.2);
  // The colour has a fourth value here, which c() cannot write, so the entry is spelled out.
  m["glass"] = ojson{{"color", ojson::array({0.55, 0.7, 0.85, 0.6})}};
  m["steel"] = c(0.6, 0.62, 0.66);
  m["tyre"] = c(0.1, 0.1, 0.1);
  m["uniform"] = c(0.15, 0.2, 0.35);
  m["car_red"] = c(0.75, 0.12, 0.1);
  m["car_white"] = c(0.9, 0.9, 0.92);
  m["car_blue"] = c(0.15, 0.3, 0.7);
  m["car_black"] = c(0.12, 0.12, 0.14);
  m["sign_blue"] = c(0.1, 0.35, 0.8);
  m["sign_red"] = c(0.85, 0.12, 0.1);
  m["sign_yellow"] = c(0.95, 0.8, 0.1);
  m["duck_yellow"] = c(1, 0.85, 0.2);
  m["heart_red"] = ojson{{"color", ojson::array({0.95, 0.15, 0.3})}, {"emissive", true}};
  m["cone_orange"] = t(1, 0.45, 0.05, "stripes", 1, 4);
  m["barrier_stripes"] = t(0.9, 0.15, 0.1, "stripes", 8, 1);
  m["laser_red"] = ojson{{"color", ojson::array({1, 0.1, 0.1})}, {"emissive", true}};
  m["stop_zone"] = ojson{{"color", ojson::array({0.95, 0.8, 0.1, 0.45})}};
  m["bay_line"] = c(0.97, 0.97, 0.95);
  m["lamp"] = ojson{{"color", ojson::array({1, 0.9, 0.65})}, {"emissive", true}};
  m["hall_roof"] = t(0.36, 0.38, 0.42, "stripes", 30, 1);
  m["hall_wall"] = t(0.58, 0.6, 0.62, "noise", 12, 2);
  m["puddle"] = ojson{{"color", ojson::array({0.72, 0.8, 0.9, 0.7})}};
  m["billboard_scroll"] = ojson{{"color", ojson::array({0.9, 0.3, 0.6})}, {"texture", "stripes"}, {"textureScale", ojson::array({3, 1, 0})},
                                {"emissive", true}};
  const double shirts[10][3] = {{0.8, 0.15, 0.15}, {0.15, 0.3, 0.8}, {0.2, 0.6, 0.25}, {0.9, 0.8, 0.15}, {0.5, 0.2, 0.6},
                                {0.95, 0.5, 0.1},  {0.1, 0.6, 0.6},  {0.5, 0.5, 0.5},   {0.95, 0.5, 0.7}, {0.95, 0.95, 0.95}};
  // Row i belongs to name i of shirt(): row 0 is shirt_red. A longer list there needs more rows
  // here and a higher bound in this loop.
  for (int i = 0; i < 10; ++i) m[shirt(i)] = c(shirts[i][0], shirts[i][1], shirts[i][2]);
  return m;
}

}  // namespace br::content
