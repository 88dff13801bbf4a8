// Map builders. Roads are stretched road pieces; pavements, buildings and trees line them
// and leave the junctions open. Scenery actors come from the map's placements.
#include "tools/content/maps.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/content/marker_span.h"
#include "tools/content/scenes.h"

namespace br::content {
namespace {
// Builds a map's scenery and traffic as JSON object trees. build_map shifts the roads to world
// coordinates once, as a list of Piece, takes the box round their ends plus a margin, and sizes
// ground, edge walls and the depot's roof from it; roads, street lining and placed actors follow.
// The style decides between an open city and a roofed hall. Ids come from the map name and an
// index, and the ids of traffic cars and of some roads go into the caller's Registry, so
// reordering a map's lists renames objects.
constexpr double kGroundTile = 400;
constexpr double kMargin = 80;     // ground beyond the outermost roads
constexpr double kEdgeWall = 4;    // height of the wall round the playable area
constexpr double kHallHeight = 10; // the depot is a hall: walls this tall under a roof
constexpr double kLampSpacing = 36;

// A visual with a solid box of the same extent: the bus stops or glances off it. Its tag
// stays "Untagged", so no route reaction counts it as a hit.
ojson solid_visual(const std::string& name, V3 at, V3 scale, double heading, const std::string& material) {
  ojson o = object("", name);
  with_position(o, at);
  with_rotation(o, {0, heading, 0});
  with_scale(o, scale);
  add_component(o, mesh("box", material));
  // The unit box needs no size of its own: the object's scale stretches it together with the mesh.
  add_component(o, solid_box({1, 1, 1}, 0));
  return o;
}

ojson box_visual(const std::string& name, V3 at, V3 scale, double heading, const std::string& material,
                 const std::string& mesh_name = "box") {
  ojson o = object("", name);
  with_position(o, at);
  with_rotation(o, {0, heading, 0});
  with_scale(o, scale);
  add_component(o, mesh(mesh_name, material));
  return o;
}

struct Piece {
  V2 a, b;
  Pose along() const { return {a, heading_of(b - a)}; }
  double length() const { return content::length(b - a); }
};

// Whether a spot lies near another road than `self` (a junction or a crossing street).
bool near_other_road(const std::vector<Piece>& pieces, std::size_t self, V2 p, double clearance) {
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i == self) continue;
    // Pieces of one straight street must not count as crossings, or pavements would break where
    // two of them join. They qualify when their headings agree modulo half a turn, 90 and 270 for
    // instance, and piece i starts within 1 m of this one. A parallel street farther off fails the
    // second test and is measured like a crossing one.
    const double h1 = pieces[i].along().heading, h2 = pieces[self].along().heading;
    const bool same_street = std::fabs(std::fmod(std::fabs(h1 - h2), 180.0)) < 1 &&
                             distance_to_segment(pieces[i].a, pieces[self].a, pieces[self].b) < 1;
    if (same_street) continue;
    if (distance_to_segment(p, pieces[i].a, pieces[i].b) < clearance) return true;
  }
  return false;
}

// Walks both sides of each piece and samples spots along it, dropping those too close to another
// road. Stops must be in world coordinates like the pieces, and they only hold trees back. A depot
// gets pavements alone.
void line_the_streets(ojson& root, const MapLayout& map, const std::vector<Piece>& pieces, const std::vector<V2>& stops) {
  const bool city = map.style == "city";
  ojson pavements = object("", "Pavements"), buildings = object("", "Buildings"), trees = object("", "Trees"),
        lamps = object("", "StreetLamps");
  static const char* facades[] = {"brick", "concrete", "stone", "plaster"};
  // Counts buildings over the whole map to pick facade and height, so the same description gives
  // the same text, which the --check comparison relies on. One building more or fewer changes the
  // look of those after it.
  int n = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& pc = pieces[i];
    const Pose along = pc.along();
    for (double side : {-1.0, 1.0}) {
      // Pavement in runs between junctions.
      double run_start = -1;
      for (double s = 0; s <= pc.length() + 0.01; s += 2) {
        // Open round junctions: a turning bus sweeps over the corner.
        const bool open = !near_other_road(pieces, i, along.offset(side * 5.5, s), kRoadHalf + 6);
        if (open && run_start < 0) run_start = s;
        // A run ends at the first blocked sample or at the last sample of the piece. Open from 6
        // to 14 m and blocked at 16, it ends at s - 2 = 14 and gives an 8 m slab centred on 10.
        if ((!open || s + 2 > pc.length()) && run_start >= 0) {
          const double end = open ? s : s - 2;
          if (end - run_start >= 4) {
            const V2 mid = along.offset(side * 5.5, (run_start + end) / 2);
            // Centred 5.5 m out and 3 m wide, the slab covers 4 to 7 m from the street's centre
            // line; half its 0.15 m height puts its foot at ground level.
            ojson kerb = box_visual("Pavement", at_height(mid, 0.075), {3, 0.15, end - run_start}, along.heading,
                                    city ? "pavement" : "depot_walkway");
            add_component(kerb, solid_box({1, 1, 1}, 0));  // the mesh's own extent, scaled with it
            add_child(pavements, std::move(kerb));
          }
          run_start = -1;
        }
      }
      if (!city) continue;
      // Lamps at the kerb's outer edge, staggered from side to side; their heads glow.
      for (double s = side > 0 ? 4 : 4 + kLampSpacing / 2; s < pc.length() - 4; s += kLampSpacing) {
        const V2 spot = along.offset(side * 6.6, s);
        if (near_other_road(pieces, i, spot, kRoadHalf + 6)) continue;
        ojson lamp = object("", "StreetLamp");
        with_position(lamp, at_height(spot, 0));
        with_rotation(lamp, {0, along.heading + (side > 0 ? 0 : 180), 0});
        ojson pole = box_visual("LampPost", {0, 3, 0}, {0.16, 6, 0.16}, 0, "steel");
        add_component(pole, solid_box({1, 1, 1}, 0));
        add_child(lamp, std::move(pole));
        add_child(lamp, box_visual("Arm", {-0.7, 5.95, 0}, {1.5, 0.1, 0.12}, 0, "steel"));
        add_child(lamp, box_visual("Head", {-1.35, 5.82, 0}, {0.6, 0.16, 0.35}, 0, "lamp"));
        add_child(lamps, std::move(lamp));
      }
      for (double s = 14; s < pc.length() - 10; s += 24) {
        const V2 spot = along.offset(side * 17, s);
        if (near_other_road(pieces, i, spot, 15)) continue;
        // The height factor cycles through 0.8, 1.15 and 1.5 as n rises, and the facade through
        // four materials, so a look repeats after 12 buildings.
        ojson b = box_visual("Building", at_height(spot, 0), {1.2, 0.8 + 0.35 * ((n * 7) % 3), 1.2}, along.heading + (side > 0 ? -90 : 90),
                             facades[n % 4], "building");
        add_component(b, solid_box({8, 12.4, 8}, 6.2));  // the building mesh: 8 m square, 12 m and its roof
        add_child(buildings, std::move(b));
        ++n;
      }
      for (double s = 9; s < pc.length() - 6; s += 18) {
        const V2 spot = along.offset(side * 7.6, s);
        if (near_other_road(pieces, i, spot, 15)) continue;  // corners stay open for turning buses
        // Trees keep away from the bus stops. Inside the lambda s is a stop's position, hiding the
        // loop's distance s.
        if (std::any_of(stops.begin(), stops.end(), [&](V2 s) { return length(s - spot) < kStopClearance; })) continue;
        ojson tree = box_visual("Tree", at_height(spot, 0), {1, 1, 1}, 0, "leaves", "tree");
        add_component(tree, solid_box({0.4, 2.2, 0.4}, 1.1));  // the trunk
        add_child(trees, std::move(tree));
      }
    }
  }
  add_child(root, std::move(pavements));
  if (city) {
    add_child(root, std::move(buildings));
    add_child(root, std::move(trees));
    add_child(root, std::move(lamps));
  }
}

// The playable area's edge: a wall along each side of the ground, just inside it, so the
// bus meets the wall before the ground could end under it.
ojson edge_walls(V2 lo, V2 hi, bool city) {
  ojson walls = object("", "EdgeWalls");
  const double t = 1, inset = 1, h = city ? kEdgeWall : kHallHeight;
  const V2 mid = (lo + hi) * 0.5;
  const double w = hi.x - lo.x, d = hi.z - lo.z;
  const std::string material = city ? "stone" : "hall_wall";
  for (double side : {-1.0, 1.0}) {
    // The wall's centre lies 1 m inside the ground's edge. On ground from x = 0 to 200 the far
    // wall stands at 199 and fills 198.5 to 199.5.
    add_child(walls, solid_visual("EdgeWall", {mid.x + side * (w / 2 - inset), h / 2, mid.z}, {t, h, d}, 0, material));
    add_child(walls, solid_visual("EdgeWall", {mid.x, h / 2, mid.z + side * (d / 2 - inset)}, {w, h, t}, 0, material));
  }
  return walls;
}

// The depot's roof over the whole yard, with rows of ceiling lamps under it. Solid, so the
// chase camera's high views stay under it.
ojson hall_roof(V2 lo, V2 hi) {
  ojson roof = object("", "HallRoof");
  const V2 mid = (lo + hi) * 0.5;
  // Lifting the centre by half the 0.6 m thickness puts the underside at kHallHeight, level with
  // the tops of the depot's walls.
  add_child(roof, solid_visual("Roof", {mid.x, kHallHeight + 0.3, mid.z}, {hi.x - lo.x, 0.6, hi.z - lo.z}, 0, "hall_roof"));
  for (double x = lo.x + 20; x < hi.x - 10; x += 40)
    for (double z = lo.z + 15; z < hi.z - 10; z += 30)
      add_child(roof, box_visual("CeilingLamp", {x, kHallHeight - 0.15, z}, {6, 0.2, 0.8}, 0, "lamp"));
  return roof;
}

ojson city_door(const std::string& id, Pose at) {
  ojson door = object(id, "CityDoor");
  with_position(door, at_height(at.p, 0));
  with_rotation(door, {0, at.heading, 0});
  // The towers' inner faces are 4.75 m to each side, leaving a 9.5 m opening; the 9 m wide trigger
  // fits between them.
  add_component(door, trigger_box({9, 5, 4}, 2.5));
  add_component(door, animator({"CityDoorClose", "CityDoorOpen"}, "CityDoorClose"));
  add_component(door, component("DoorScript"));
  for (double side : {-1.0, 1.0}) add_child(door, solid_visual("Tower", {side * 6, 4, 0}, {2.5, 8, 3}, 0, "stone"));
  add_child(door, box_visual("Arch", {0, 8.5, 0}, {14.5, 1.5, 3}, 0, "stone"));
  return door;
}

ojson barrier_gate(const std::string& id, Pose at) {
  ojson gate = object(id, "BarrierGate");
  with_position(gate, at_height(at.p, 0));
  with_rotation(gate, {0, at.heading, 0});
  add_component(gate, trigger_box({9, 4, 10}, 2));
  ojson control = component("AnimationControl");
  control["barrierUp"] = "barrierUp";
  add_component(gate, std::move(control));
  ojson guard = object(id + ".guard", "Guard");
  with_position(guard, {5.5, 0.15, -2});
  with_rotation(guard, {0, -90, 0});
  add_component(guard, mesh("person", "uniform"));
  add_component(guard, animator({"Idle", "Salute"}, "Idle"));
  add_child(gate, std::move(guard));
  ojson arm = object(id + ".arm", "BarrierArm");
  // The arm's origin is the hinge at x = 4.5. The 8 m pole hangs off it centred at -4, so it
  // reaches to x = -3.5 and turning the arm swings it about its end.
  with_position(arm, {4.5, 1.1, 0});
  add_component(arm, animator({"GateDown", "GateUp"}, "GateDown"));
  add_child(arm, box_visual("Pole", {-4, 0, 0}, {8, 0.15, 0.15}, 0, "barrier_stripes"));
  add_child(gate, std::move(arm));
  add_child(gate, solid_visual("GuardHouse", {7.5, 1.4, -3}, {2.2, 2.8, 2.2}, 0, "plaster"));
  return gate;
}

// The branches here and the list in placement_types must name the same types: read_maps accepts
// what the list holds, and a type without a branch ends in the exception below.
ojson placement(const std::string& id, const Placement& p, V2 world) {
  const Pose at{world, p.heading};
  if (p.type == "citydoor") return city_door(id, at);
  if (p.type == "gate") return barrier_gate(id, at);
  if (p.type == "windmill")
    return spinner(id, "Windmill", at_height(world, 9),
                   box_visual("Sails", {0, 0, 0}, {12, 1, 0.3}, p.heading, "plaster"), 40, false, false, true);
  if (p.type == "sign")
    return spinner(id, "RotatingSign", at_height(world, 6), box_visual("Sign", {0, 0, 0}, {3, 1.5, 0.2}, 0, "sign_blue"), 45,
                   false, true, false);
  if (p.type == "billboard") {
    ojson board = object(id, "Billboard");
    with_position(board, at_height(world, 5));
    with_rotation(board, {0, p.heading, 0});
    with_scale(board, {8, 4, 0.3});
    add_component(board, mesh("box", "billboard_scroll"));
    ojson scroll = component("MovingTextures");
    scroll["speed"] = 0.15;
    add_component(board, std::move(scroll));
    return board;
  }
  throw std::invalid_argument("unknown placement '" + p.type + "'");
}
}  // namespace

V2 to_world(const MapLayout& map, V2 local) { return local + map.origin; }

const std::vector<std::string>& placement_types() {
  static const std::vector<std::string> types = {"citydoor", "gate", "windmill", "sign", "billboard"};
  return types;
}

ojson build_map(const MapLayout& map, Registry& reg, const std::vector<V2>& stops) {
  const bool city = map.style == "city";
  ojson root = object(map.name, city ? "CityScenery_" + map.name : "Depot");
  std::vector<Piece> pieces;
  for (const auto& [a, b] : map.roads) pieces.push_back({to_world(map, a), to_world(map, b)});
  // The starting extremes are far outside so the first road end replaces them. At least one road
  // is needed, since the box comes from road ends alone.
  double minx = 1e9, maxx = -1e9, minz = 1e9, maxz = -1e9;
  for (const auto& p : pieces)
    for (V2 v : {p.a, p.b}) {
      minx = std::min(minx, v.x), maxx = std::max(maxx, v.x), minz = std::min(minz, v.z), maxz = std::max(maxz, v.z);
    }
  const double w = maxx - minx + 2 * kMargin, d = maxz - minz + 2 * kMargin;
  add_child(root, box_visual("Ground", {(minx + maxx) / 2, -0.02, (minz + maxz) / 2}, {w / 10, 1, d / 10}, 0,
                             city ? "grass" : "concrete", "plane"));
  // The ground the wheels stand on, in tiles: wheel rays lose very large boxes far from their
  // centre, and 400 m pieces keep them exact. Neighbours overlap by a metre.
  ojson ground = object("", "GroundColliders");
  // Rounding up lets the tiles overrun the edge instead of falling short: roads spanning 300 m
  // give w = 460 and two tiles, 800 m in all.
  const int nx = static_cast<int>(std::ceil(w / kGroundTile)), nz = static_cast<int>(std::ceil(d / kGroundTile));
  for (int i = 0; i < nx; ++i)
    for (int k = 0; k < nz; ++k) {
      ojson tile = object("", "GroundTile");
      // At -0.5 with a thickness of 1 the tile's top is at height 0, where the roads lie.
      with_position(tile, {minx - kMargin + (i + 0.5) * kGroundTile, -0.5, minz - kMargin + (k + 0.5) * kGroundTile});
      add_component(tile, ojson{{"type", "BoxCollider"}, {"size", vec(kGroundTile + 1, 1, kGroundTile + 1)}});
      add_child(ground, std::move(tile));
    }
  add_child(root, std::move(ground));
  add_child(root, edge_walls({minx - kMargin, minz - kMargin}, {maxx + kMargin, maxz + kMargin}, city));
  if (!city) add_child(root, hall_roof({minx - kMargin, minz - kMargin}, {maxx + kMargin, maxz + kMargin}));
  ojson roads = object("", "Roads");
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& pc = pieces[i];
    const std::string id = map.name + ".road" + std::to_string(i);
    // Each piece runs 4 m into the junctions at its ends so corners are paved.
    ojson r = object(id, "Road" + std::to_string(i));
    const V2 mid = (pc.a + pc.b) * 0.5;
    // Neighbouring pieces overlap at their ends, so odd ones are raised by 5 mm to keep coplanar
    // surfaces from flickering. This separates two pieces only if one index is odd and the other
    // even.
    with_position(r, at_height(mid, 0.005 * (i % 2)));
    with_rotation(r, {0, pc.along().heading, 0});
    // A 60 m piece covers 68 m with both overlaps and gets a scale of 6.8, which suits a mesh 10 m
    // long.
    with_scale(r, {1, 1, (pc.length() + 2 * kRoadHalf) / 10});
    add_component(r, mesh("road", city ? "road_day" : "depot_floor"));
    add_child(roads, std::move(r));
    if (map.name == "city1") reg.roads.push_back(id);
  }
  add_child(root, std::move(roads));
  line_the_streets(root, map, pieces, stops);
  ojson actors = object("", "Actors");
  // The index counts all placements, not those of one type, so a gate in fourth place on city1
  // becomes city1.gate3.
  for (std::size_t i = 0; i < map.placements.size(); ++i)
    add_child(actors, placement(map.name + "." + map.placements[i].type + std::to_string(i), map.placements[i],
                                to_world(map, map.placements[i].at)));
  add_child(root, std::move(actors));
  if (!city) {
    ojson hall = box_visual("DepotHall", at_height({minx - 30, (minz + maxz) / 2}, 0), {4, 1.5, 10}, 90, "concrete", "building");
    add_component(hall, solid_box({8, 12.4, 8}, 6.2));
    add_child(root, std::move(hall));
  }
  return root;
}

ojson build_traffic(const MapLayout& map, Registry& reg) {
  ojson root = object(map.name + ".traffic", "Traffic_" + map.name);
  for (std::size_t i = 0; i < map.traffic.size(); ++i) {
    std::vector<V3> loop;
    for (V2 p : map.traffic[i]) loop.push_back(at_height(to_world(map, p), 0));
    const std::string id = map.name + ".car" + std::to_string(i);
    // The parts that path_follower returns become siblings under the root, while the Registry gets
    // the car's id alone.
    for (auto& part : path_follower(id, "TrafficCar" + std::to_string(i), traffic_car(id, static_cast<int>(i)), loop, 8))
      add_child(root, std::move(part));
    reg.traffic.push_back(id);
  }
  return root;
}

}  // namespace br::content
