// Level builder. Markers are trigger boxes across the lane at their distance along the
// driving line; a stop's marker holds its stop pose as child 0. Which registry entry a stop,
// group or marker fills follows the mode and level, as the door flow and reactions index them.
#include "tools/content/level_content.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/content/maps.h"
#include "tools/content/marker_span.h"
#include "tools/content/people.h"
#include "tools/content/scenes.h"

namespace br::content {
namespace {

// Turns one level description into an object tree and records the ids that scripts need in the
// Registry. build() checks the description first, then hands its events one by one to a method
// that adds objects to markers_, stops_ or props_, and places the passenger groups afterwards.
// Distances along the route become positions through line_, while streets_ serves the checks
// against the map's other roads. The collected subtrees are moved into the root near the end, so
// whatever adds to them has to run earlier. stop_points() repeats the route calculation alone, for
// use before the maps exist.
constexpr double kCornerClearance = 12;  // markers keep this far from a corner
constexpr double kBayTrigger = 6;        // a finish bay's drop trigger lies this far before the bay
constexpr double kInLane = 1;            // hazards stand this close to the driving line: not steering round them hits them
constexpr double kBarrierSide = 6;       // mode 2's barriers: metres either side of the street centre
constexpr double kBarrierGap = 30;       // and how far they stay from corners and crossing streets

// Pads to two digits, 5 to "05", so level ids look like m1l05.
std::string two_digits(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// Makes a part with no id and no collider: a caller that must refer to it or make it solid adds
// that itself. A zero rotation is not written.
ojson visual(const std::string& name, V3 at, V3 scale, const std::string& material, const std::string& mesh_name = "box",
             V3 rotation = {}) {
  ojson o = object("", name);
  with_position(o, at);
  if (rotation.x != 0 || rotation.y != 0 || rotation.z != 0) with_rotation(o, rotation);
  with_scale(o, scale);
  add_component(o, mesh(mesh_name, material));
  return o;
}

// Node order is kept, since event distances are measured along the route from its first node.
std::vector<V2> world_route(const LevelRoute& desc, const MapLayout& map) {
  std::vector<V2> out;
  for (V2 p : desc.route) out.push_back(to_world(map, p));
  return out;
}

// Used both to place events and by stop_points(), so a new kind of stop has to be added here to
// reach both.
bool is_stop(const std::string& type) { return type == "Pickup" || type == "PickUp2" || type == "Drop" || type == "Passenger"; }

// One instance builds one level, and build() may run only once because it moves the member
// subtrees away. The description, map, Registry and instructions are held by reference and must
// outlive the builder.
class LevelBuilder {
 public:
  LevelBuilder(const LevelRoute& desc, const MapLayout& map, Registry& reg, const ojson& instructions)
      : desc_(desc), map_(map), reg_(reg), instructions_(instructions), line_(world_route(desc, map), map.lane),
        prefix_("m" + std::to_string(desc.mode) + "l" + two_digits(desc.level)), city_(map.style == "city") {
    // The group builders add their walking points to this container under the level's prefix;
    // build() attaches it when they are done.
    paths_.prefix = prefix_;
    paths_.container = object(prefix_ + ".paths", "WalkingPaths");
    // Converted once to world coordinates, for the barrier gaps and the marker check.
    for (const auto& [a, b] : map.roads) streets_.emplace_back(to_world(map, a), to_world(map, b));
  }

  ojson build() {
    // Has to come first: later code dereferences the pickup events and indexes arrays by level
    // without checking again.
    check_rules();
    ojson root = object(prefix_, "Mode" + std::to_string(desc_.mode) + "_Level" + two_digits(desc_.level));
    inactive(root);
    add_child(root, start_pose());
    add_child(root, drive_route());
    markers_ = object(prefix_ + ".markers", "Markers");
    stops_ = object(prefix_ + ".stops", "Stops");
    props_ = object(prefix_ + ".props", "Props");
    for (const RouteEvent& e : desc_.events) place(e);
    place_groups();
    if (!city_) line_with_barriers();
    if (city_ && is_rain_level(level())) add_child(root, puddles());
    // Runs once every event has been placed, so spans_ holds all markers made through marker_at().
    // The first fault ends generation.
    for (const MarkerSpan& m : spans_)
      if (const std::string fault = marker_fault(m, streets_); !fault.empty()) fail(desc_.file.string(), fault);
    add_child(root, std::move(markers_));
    add_child(root, std::move(stops_));
    add_child(root, std::move(props_));
    if (desc_.mode != 2) add_cut_scene(root);
    // Moved last, after the groups have added their paths to it.
    add_child(root, std::move(paths_.container));
    // Mode 1 level 5 is stored at levels[0][4] as "m1l05".
    reg_.levels[desc_.mode - 1][desc_.level - 1] = prefix_;
    return root;
  }

 private:
  int mode() const { return desc_.mode; }
  int level() const { return desc_.level; }
  // The prefix keeps equal names in different levels apart; within a level the name itself must be
  // unique.
  std::string id(const std::string& name) const { return prefix_ + "." + name; }
  [[noreturn]] void fail(const std::string& where, const std::string& what) const { throw ContentError(where + ": " + what); }

  // Returns the first event of the type in the description's order, or null. The pointer stays
  // valid as long as the description does.
  const RouteEvent* find(const std::string& type) const {
    for (const auto& e : desc_.events)
      if (e.type == type) return &e;
    return nullptr;
  }
  int count(const std::string& type) const {
    return static_cast<int>(std::count_if(desc_.events.begin(), desc_.events.end(), [&](const RouteEvent& e) { return e.type == type; }));
  }

  // ---- what each mode and level must hold ------------------------------------------------

  void require(const std::string& type, int n) const {
    // The count must match exactly, so 0 forbids the event.
    if (count(type) != n)
      fail(desc_.file.string(), "needs " + std::to_string(n) + " \"" + type + "\" event(s) in mode " + std::to_string(mode()) +
                                    " level " + std::to_string(level()) + ", has " + std::to_string(count(type)));
  }
  // Passes when either event is absent, because the counts are checked separately by require().
  // Equal distances fail.
  void before(const std::string& first, const std::string& second) const {
    const RouteEvent *a = find(first), *b = find(second);
    if (a && b && a->at >= b->at) fail(b->where, "\"" + second + "\" must come after \"" + first + "\"");
  }

  void check_rules() const {
    // The door flow scripts levels 1 to 10; higher levels take no pickup or drop, which also keeps
    // stop_index() within its range.
    const bool scripted = level() <= 10;
    const bool passenger_level = level() == 5 || level() == 6;
    if (!passenger_level) require("Passenger", 0);
    if (mode() == 1 && passenger_level) require("Passenger", 1);
    require("DoorLaser", mode() == 2 && (level() == 3 || level() == 6) ? 1 : 0);
    if (mode() != 3) {
      // One pickup and one drop in levels 1-10; beyond, the door flow has no group to board.
      require("Pickup", scripted ? 1 : 0);
      require("Drop", scripted ? 1 : 0);
      require("PickUp2", 0);
      before("Pickup", "Drop");
      // Beyond level 10 something else has to end the trip: an accident in mode 1, a finish in
      // mode 2.
      if (!scripted) require(mode() == 1 ? "Accident" : "Finish_Point", 1);
    } else {
      struct Plan {
        int pickups, second, drops, finish;
      };
      // Levels 1-10 as the door flow scripts them; 11-15 end at the finish.
      static const Plan plans[] = {{0, 0, 0, 1}, {0, 0, 1, 0}, {0, 0, 0, 1}, {0, 0, 1, 0}, {1, 1, 1, 0},
                                   {1, 0, 0, 0}, {1, 0, 1, 0}, {0, 0, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 0}};
      const Plan p = scripted ? plans[level() - 1] : Plan{0, 0, 0, 1};
      require("Pickup", p.pickups);
      require("PickUp2", p.second);
      require("Drop", p.drops);
      require("Finish_Point", p.finish);
      // The accident is where level 6 ends, and accident() fills Drop_Pointlevel6 from it.
      if (level() == 6) require("Accident", 1);
      before("Pickup", "PickUp2");
      before("PickUp2", "Drop");
      before("Pickup", "Drop");
    }
    const auto corners = line_.corner_distances();
    for (const auto& e : desc_.events) {
      // A branch event's distance counts from its junction, not along the route, so the route
      // limits below do not apply to it.
      if (!e.branch.empty()) {
        check_branch(e);
        continue;
      }
      if (e.type == "Again" && !passengers_after(e.at))
        fail(e.where, "\"Again\" says more passengers are waiting ahead, but no stop with passengers follows it");
      // On a 300 m route the allowed range is 8 to 280 m. The room at the end also covers poses
      // placed a few metres past the event.
      if (e.at < 8 || e.at > line_.length() - 20)
        fail(e.where + ".at", "must lie between 8 m and " + std::to_string(static_cast<int>(line_.length() - 20)) + " m along the route");
      // Turn hints and hurdles may stand near a corner. rfind(..., 0) == 0 tests whether the type
      // begins with "Turn".
      const bool hint = e.type.rfind("Turn", 0) == 0 || e.type == "hurdle" || e.type == "Hurdle";
      for (double c : corners)
        if (!hint && std::fabs(e.at - c) < kCornerClearance)
          fail(e.where + ".at", "lies within " + std::to_string(static_cast<int>(kCornerClearance)) + " m of a corner (at " +
                                    std::to_string(static_cast<int>(c)) + " m)");
    }
  }

  // The levels the level set-up makes rainy, in every mode.
  static bool is_rain_level(int level) { return level == 2 || level == 5 || level == 6 || level == 9; }

  // Rain leaves the road wet: puddles along the route, in both lanes.
  ojson puddles() const {
    // Sizes, turns and offsets come from the counter k, not from random numbers, so regenerating
    // gives the same file.
    ojson all = object("", "Puddles");
    int k = 0;
    for (double d = 20; d < line_.length() - 10; d += 15, ++k) {
      const Pose p = line_.pose_at(d);
      // -lane leads back to the street centre, and the rest scatters around it by -3 to 3 m: k =
      // 0, 1, 2, 3 gives -3, 2, 0, -2.
      const double across = -map_.lane + ((k * 5) % 7 - 3);
      add_child(all, visual("Puddle", at_height(p.offset(across, 0), 0.012), {3.2 + (k % 3) * 0.9, 0.01, 2.2 + (k % 2) * 1.1},
                            "puddle", "cylinder", {0, p.heading + 20.0 * (k % 4), 0}));
    }
    return all;
  }

  // A stop at exactly `at` does not count, and neither does a drop, where nobody boards.
  bool passengers_after(double at) const {
    return std::any_of(desc_.events.begin(), desc_.events.end(), [&](const RouteEvent& e) {
      return e.at > at && (e.type == "Pickup" || e.type == "PickUp2" || e.type == "Passenger");
    });
  }

  // A wrong branch starts at a junction of the route and leaves it: the route does not run
  // along it.
  void check_branch(const RouteEvent& e) const {
    const V2 a = to_world(map_, e.branch[0]), b = to_world(map_, e.branch[1]);
    const auto& nodes = desc_.route;
    bool at_junction = false, along_route = false;
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
      const V2 p = to_world(map_, nodes[i]), q = to_world(map_, nodes[i + 1]);
      // True when the branch starts within half a metre of some route segment, not necessarily at
      // one of its nodes.
      if (distance_to_segment(a, p, q) < 0.5) at_junction = true;
      // Probes the point 10 m down the branch. A real wrong turn has left the route by then; a
      // branch drawn over the route is still on it.
      if (distance_to_segment(a + (b - a) * (10 / length(b - a)), p, q) < 0.5) along_route = true;
    }
    if (!at_junction) fail(e.where + ".branch", "must start on the level's route, at the junction the wrong turn leaves from");
    if (along_route) fail(e.where + ".branch", "runs along the level's route: it must be the wrong turn, off the route");
    // A 60 m branch accepts 8 to 56 m. This also guarantees branch_marker() a non-zero length to
    // divide by.
    if (e.at < 8 || e.at > length(b - a) - 4) fail(e.where + ".at", "must lie on the branch, 8 m or more from its junction");
  }

  // ---- route -----------------------------------------------------------------------------

  ojson start_pose() {
    // Distance 0 is the start of the driving line, so the bus begins in its lane facing down the
    // first segment. kBusY lifts its origin to standing height.
    const Pose s = line_.pose_at(0);
    ojson o = object(id("start"), "StartPose");
    with_position(o, at_height(s.p, kBusY));
    with_rotation(o, {0, s.heading, 0});
    reg_.poses[mode() - 1][level() - 1] = id("start");
    return o;
  }

  // The route's street centre line, as a waypoint path of the level: the autopilot drives
  // it in the lane it is told to keep to.
  ojson drive_route() {
    ojson route = object(id("route"), "DriveRoute");
    ojson path = component("EditorPath");
    path["rayColor"] = ojson::array({0.2, 0.9, 1, 1});
    path["path_objs"] = ojson::array();
    // Uses the unshifted street nodes, not line_, because the lane offset is applied by whoever
    // drives the path.
    const auto pts = world_route(desc_, map_);
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const std::string wid = id("route" + std::to_string(i));
      ojson wp = object(wid, "Waypoint" + std::to_string(i));
      with_position(wp, at_height(pts[i], 0));
      add_child(route, std::move(wp));
      // Ids are listed in driving order, matching the order of the child waypoints.
      path["path_objs"].push_back(wid);
    }
    add_component(route, std::move(path));
    return route;
  }

  // Describes where people wait beside a bus stopped at `d`: in a city 1.3 m beyond the lane
  // offset on ground 0.15 high, elsewhere 3.5 m out on level ground.
  StopFrame frame(double d) const {
    StopFrame f;
    f.stop = line_.pose_at(d);
    f.stand_side = city_ ? map_.lane + 1.3 : 3.5;
    f.ground = city_ ? 0.15 : 0;
    return f;
  }

  // A marker `at` metres along the route, facing along it: its trigger spans the whole
  // carriageway, both lanes and the shoulders, whichever lane the bus keeps to.
  ojson marker(const std::string& name, const std::string& tag, double at, double depth = 3) {
    // The object stays on the driving line, so children can be placed relative to the bus; -lane
    // moves only the trigger back to the street centre.
    return marker_at(name, tag, line_.pose_at(at), -map_.lane, depth);
  }
  // A marker standing at `p`, the street's centre `street_side` metres right of it.
  ojson marker_at(const std::string& name, const std::string& tag, const Pose& p, double street_side, double depth) {
    ojson m = object(id(name), name);
    m["tag"] = tag;
    with_position(m, at_height(p.p, 0));
    with_rotation(m, {0, p.heading, 0});
    const double width = 2 * kCarriageHalf;
    // The box is 4 m high and centred at 2, so it starts at the road surface.
    add_component(m, trigger_box({width, 4, depth}, {street_side, 2, 0}));
    // Recorded so that build() can check the marker against the streets.
    spans_.push_back({name, p, street_side, width, depth});
    return m;
  }

  // ---- events ------------------------------------------------------------------------------

  void place(const RouteEvent& e) {
    // Matching is case-sensitive: "hurdle" is a trigger marker, "Hurdle" a solid barrel with a
    // script. A type not listed falls through to simple_marker().
    const std::string& t = e.type;
    if (is_stop(t)) return stop(e);
    if (t == "Mid_CutScene") return mid_cut_scene(e);
    if (t == "Finish_Point") return finish(e);
    if (t == "Accident") return accident(e);
    if (t == "DoorLaser") return door_laser(e);
    if (t == "hurdle") return hurdle_marker(e);
    if (t == "Hurdle") return hurdle(e);
    simple_marker(e);
  }

  void simple_marker(const RouteEvent& e) {
    // The distance is cut to whole metres, so 123.7 gives a name ending in 123. Two events of one
    // type need different whole metres to get different ids.
    const std::string name = e.type + std::to_string(static_cast<int>(e.at));
    ojson m = e.branch.empty() ? marker(name, e.type, e.at) : branch_marker(name, e);
    if (e.type == "Arrow") {
      // Child 0 blinks off for a while on every pass.
      add_child(m, visual("ArrowSign", {4.2, 3, 0}, {0.2, 1.2, 2.4}, "sign_yellow"));
    } else if (e.type == "CheckPoint") {
      add_child(m, visual("Ring", {0, 3.5, 0}, {6, 0.3, 0.3}, "checkpoint_glow"));
    } else if (e.type == "Heart") {
      add_child(m, visual("Heart", {0, 1.6, 0}, {0.9, 0.9, 0.9}, "heart_red", "sphere"));
    } else if (e.type == "FailMessage") {
      add_child(m, visual("NoEntrySign", {-4.2, 2.5, 0}, {0.15, 1.0, 1.0}, "sign_red", "cylinder", {0, 0, 90}));
    } else if (e.type == "SeatBelt" || e.type == "Again" || e.type == "Rain" || e.type.rfind("Turn", 0) == 0 ||
               e.type == "Mode3TurnLeftMessageOff") {
      // These types get the same plain sign. Any type not named in this chain still becomes a
      // working trigger, just without a visual.
      add_child(m, visual("Sign", {4.2, 2.2, 0}, {0.15, 0.9, 0.9}, "sign_blue"));
    }
    add_child(markers_, std::move(m));
  }

  // On the wrong branch, `at` metres from its junction, in the lane a bus turning in keeps to.
  ojson branch_marker(const std::string& name, const RouteEvent& e) {
    // The branch runs from its first point to its second, and `at` is measured from the first.
    const V2 a = to_world(map_, e.branch[0]), b = to_world(map_, e.branch[1]);
    // Finds the point on the branch's centre line. The pose is then moved right into the lane, and
    // -lane puts the trigger back over the centre, as in marker().
    const Pose street{a + (b - a) * (e.at / length(b - a)), heading_of(b - a)};
    return marker_at(name, e.type, Pose{street.offset(map_.lane, 0), street.heading}, -map_.lane, 3);
  }

  // The stop's marker: child 0 is the stop pose. The trigger lies past the pose, so the bus,
  // placed there, stands just behind the marker it entered; a finish bay's lies before it.
  ojson stop_marker(const std::string& name, const std::string& tag, double at, bool bay) {
    // For a stop at 100 m the trigger lies at 104.5, or at 94 for a bay. Corner clearance is
    // larger than either shift, so marker and pose share a straight stretch.
    const double trigger = bay ? at - kBayTrigger : at + kStopTrigger;
    ojson m = marker(name, tag, trigger, bay ? 1.0 : 3.0);
    ojson pose = object(id(name + "Pose"), "StopPose");
    // at - trigger undoes the shift in the marker's own frame, -4.5 for a stop and 6 for a bay, so
    // the pose lands at `at` again. It is added before the visuals because it has to be child 0.
    with_position(pose, {0, kBusY, at - trigger});
    add_child(m, std::move(pose));
    add_child(m, visual("StopZone", {0, 0.02, at - trigger}, {3.4, 0.02, 12}, "stop_zone"));
    // The bay's white lines: both sides and the ends.
    for (double x : {-1.8, 1.8}) add_child(m, visual("BayLine", {x, 0.025, at - trigger}, {0.15, 0.02, 14}, "bay_line"));
    // The end lines sit at the tips of the 14 m side lines. Their 3.75 m width covers the 3.6 m
    // between the sides plus half a line's width at either end.
    for (double z : {-7.0, 7.0}) add_child(m, visual("BayLine", {0, 0.025, at - trigger + z}, {3.75, 0.02, 0.15}, "bay_line"));
    return m;
  }

  ojson shelter(double at) const {
    const StopFrame f = frame(at);
    ojson s = object("", "BusShelter");
    // Stands 1.6 m behind the waiting line and kDoorAhead in front of the stop pose, so it is
    // level with the bus door.
    with_position(s, at_height(f.stop.offset(f.stand_side + 1.6, kDoorAhead), f.ground));
    with_rotation(s, {0, f.stop.heading, 0});
    ojson roof = visual("Roof", {0, 2.6, 0}, {2.2, 0.12, 5}, "steel");
    add_component(roof, solid_box({1, 1, 1}, 0));
    add_child(s, std::move(roof));
    ojson back = visual("Back", {0.9, 1.3, 0}, {0.06, 2.4, 4.8}, "glass");
    add_component(back, solid_box({1, 1, 1}, 0));
    add_child(s, std::move(back));
    for (double z : {-2.4, 2.4}) {
      ojson post = visual("Post", {-0.9, 1.3, z}, {0.1, 2.6, 0.1}, "steel");
      add_component(post, solid_box({1, 1, 1}, 0));
      add_child(s, std::move(post));
    }
    add_child(s, visual("Sign", {-1, 2.9, 2.6}, {0.1, 0.6, 0.6}, "sign_blue"));
    return s;
  }

  void stop(const RouteEvent& e) {
    // A drop flagged as a finish doubles as the parking bay that ends a mode 2 level.
    const bool bay = e.type == "Drop" && e.finish;
    if (bay && mode() != 2) fail(e.where + ".finish", "a finish bay at the drop stop belongs to mode 2");
    // The second pickup carries the same tag as the first, while its name and id stay separate.
    const std::string tag = e.type == "PickUp2" ? "Pickup" : e.type;
    ojson m = stop_marker(e.type, tag, e.at, bay);
    if (e.type != "Drop") add_child(stops_, shelter(e.at));
    const std::string mid = id(e.type);
    if (e.type == "Drop") {
      // In modes 1 and 2 the drop marker starts hidden, and the Registry entry is how the scripts
      // can reach it.
      if (mode() != 3) {
        inactive(m);
        reg_.drop_point[stop_index()] = mid;
      } else if (level() == 5 || level() == 7 || level() == 10) {
        // In mode 3 only the levels with a pickup before the drop hide it; the drops of levels 2
        // and 4 stay active and unregistered.
        inactive(m);
        reg_.single[level() == 5 ? "Drop_Pointlevel5" : level() == 7 ? "Drop_Pointlevel7" : "DropPointlevel10"] = mid;
      }
      // Added to stops_ rather than under the marker, so hiding the drop marker does not hide the
      // bay.
      if (bay) add_child(stops_, finish_bay(e.at));
    } else if (e.type == "PickUp2") {
      inactive(m);
      // check_rules() allows PickUp2 only in mode 3 levels 5 and 10, so the other case is level
      // 10.
      reg_.single[level() == 5 ? "PickUp2" : "PickUp2_10"] = mid;
    }
    add_child(markers_, std::move(m));
  }

  // Mode 1 levels 1 to 10 map to 0 to 9, mode 2 levels 1 to 10 to 10 to 19. Higher levels would
  // leave these ranges, so call it only where a pickup or drop is allowed.
  int stop_index() const { return mode() == 1 ? level() - 1 : level() + 9; }

  // ---- passengers ----------------------------------------------------------------------------

  void place_groups() {
    const RouteEvent* pickup = find("Pickup");
    const RouteEvent* second = find("PickUp2");
    const RouteEvent* drop = find("Drop");
    const RouteEvent* passenger = find("Passenger");
    const StopFrame drop_frame = drop ? frame(drop->at) : StopFrame{};
    // Null tells the group builder that the level has no drop, as in mode 3 level 6. The frame it
    // points to is a local that lasts for the whole method.
    const StopFrame* off = drop ? &drop_frame : nullptr;
    if (passenger) {
      // Passenger stops exist only in levels 5 and 6, which makes k 0 or 1.
      const int k = level() - 5;
      // Four people seated from seat 4 on, since the pickup group takes seats 0 to 3.
      GroupPlan g{id("passengerStopGroup"), 4, 4, mode() == 2, true, true};
      add_child(stops_, waiting_group(g, frame(passenger->at), nullptr, paths_));
      // The standing figures use the same frame as the group and go into a parallel array at the
      // same index.
      add_child(stops_, standing_figures(id("passengerStopFigures"), 4, frame(passenger->at)));
      reg_.passengers2[k] = g.id;
      reg_.dummy2[k] = id("passengerStopFigures");
    }
    if (mode() != 3) {
      // Levels 11 to 15 have no pickup and therefore no groups.
      if (!pickup) return;
      const int i = stop_index();
      GroupPlan g{id("pickupGroup"), 4, 0, mode() == 2, true, true};
      add_child(stops_, waiting_group(g, frame(pickup->at), off, paths_));
      add_child(stops_, standing_figures(id("pickupFigures"), 4, frame(pickup->at)));
      reg_.pickup[i] = g.id;
      reg_.dummy[i] = id("pickupFigures");
      return;
    }
    // Mode 3: groups by Mode3_Passengers entry, boarded one by one by the door flow.
    auto group = [&](int entry, const RouteEvent& at, int first_seat, bool hidden) {
      GroupPlan g{id("group" + std::to_string(entry)), 4, first_seat, false, false, hidden, hidden ? 7.0 : 0.0};
      add_child(stops_, waiting_group(g, frame(at.at), off, paths_));
      // The entry number fixes both the id and the array slot, so "group3" is always entry 3.
      reg_.mode3[entry] = g.id;
      return g.id;
    };
    switch (level()) {
      case 2:
        // Not added to this level: the group waits in the Registry until generation attaches it to
        // the base scene's sitDropPoint.
        reg_.group0 = seated_group(id("group0"), 8, drop_frame, paths_);
        reg_.mode3[0] = id("group0");
        break;
      case 4: {
        // Boards in the opening scene, at the start: five, the fifth stays aboard.
        GroupPlan g{id("group1"), 5, 0, false, false, false};
        // Frame 0 is the start pose, so the group waits beside the bus where it first stands.
        add_child(stops_, waiting_group(g, frame(0), off, paths_));
        reg_.mode3[1] = g.id;
        break;
      }
      case 5:
        // check_rules() has made sure that both pickups exist here. The first group fills seats 0
        // to 3, the second starts at seat 4 and is hidden at first.
        group(2, *pickup, 0, false);
        reg_.single["Passenger2"] = group(3, *second, 4, true);
        break;
      case 6: group(4, *pickup, 0, false); break;
      case 7: group(5, *pickup, 0, false); break;
      case 10:
        group(6, *pickup, 0, false);
        // The id goes into the entry array and also into a field of its own.
        reg_.single["Passsenger2_10"] = group(7, *second, 4, true);
        break;
      default: break;
    }
  }

  // ---- scenes, finishes, hazards -------------------------------------------------------------

  void mid_cut_scene(const RouteEvent& e) {
    ojson m = marker("MidCutScene" + std::to_string(static_cast<int>(e.at)), "Mid_CutScene", e.at);
    // Built in the marker's own frame: the scene stands around the marker wherever it is.
    add_child(m, mid_scene(id("midScene" + std::to_string(static_cast<int>(e.at))), e.scene, Pose{}));
    if (mode() == 1 && level() == 7) {
      // The late passenger at the kerb, the van she came with, and where the bus pulls in.
      ojson late = object("", "LatePassenger");
      inactive(late);
      // Same side offset and height as frame() gives waiting people in a city, 12 m beyond the
      // marker.
      with_position(late, {map_.lane + 1.3, 0.15, 12});
      add_component(late, mesh("person", shirt(9)));
      add_child(m, std::move(late));
      // Parked at the far kerb, clear of both lanes.
      ojson van = visual("ParkedVan", {-map_.lane - 5, 1.2, 18}, {2.2, 2.4, 5.5}, "car_white");
      add_component(van, solid_box({1, 1, 1}, 0));
      add_child(m, std::move(van));
      ojson pull_in = object("", "PullInPose");
      with_position(pull_in, {0.6, kBusY, 2});
      add_child(m, std::move(pull_in));
    }
    add_child(markers_, std::move(m));
  }

  ojson finish_bay(double at) {
    // Mode 2: the bay the bus is placed in at its drop stop; its four cones go when it parks.
    ojson m = marker("FinishBay", "Finish_Point", at, 4);
    // k % 2 picks the side and k < 2 the near pair, so the cones stand at the four corners around
    // the bay's centre. They are added first and are children 0 to 3.
    for (int k = 0; k < 4; ++k)
      add_child(m, visual("Cone" + std::to_string(k), {k % 2 ? 2.6 : -2.6, 0.4, k < 2 ? -6.0 : 6.0}, {0.5, 0.8, 0.5}, "cone_orange",
                          "cylinder"));
    add_child(m, visual("BayLines", {0, 0.02, 0}, {3.6, 0.02, 13}, "depot_line"));
    return m;
  }

  void finish(const RouteEvent& e) {
    ojson m = marker("Finish", "Finish_Point", e.at);
    if (mode() == 2) {
      // The cones stand at 0 and 12 m beyond the marker, which puts the middle of the bay 6 m
      // ahead of it.
      for (int k = 0; k < 4; ++k)
        add_child(m, visual("Cone" + std::to_string(k), {k % 2 ? 2.6 : -2.6, 0.4, k < 2 ? 0.0 : 12.0}, {0.5, 0.8, 0.5}, "cone_orange",
                            "cylinder"));
    } else {
      // Mode 3: child 0 is where the bus stops, child 1 the ribbon across the road.
      ojson pose = object(id("finishPose"), "FinishPose");
      // The bus stops 6 m past the trigger. The bystanders and the workshop below use e.at + 6 to
      // line up with the same point.
      with_position(pose, {0, kBusY, 6});
      add_child(m, std::move(pose));
      add_child(m, visual("Ribbon", {0, 2.2, 2}, {7, 0.4, 0.05}, "sign_red"));
      add_child(m, visual("BannerLeft", {-4.2, 2.2, 2}, {0.2, 4.4, 0.2}, "steel"));
      add_child(m, visual("BannerRight", {4.2, 2.2, 2}, {0.2, 4.4, 0.2}, "steel"));
    }
    if (mode() == 3 && (level() == 1 || level() == 3 || level() == 9)) {
      // Levels 1, 3 and 9 take entries 0, 1 and 2, the order that the completeness check reports.
      const int entry = level() == 1 ? 0 : level() == 3 ? 1 : 2;
      add_child(stops_, bystanders(id("clappers"), frame(e.at + 6)));
      reg_.clapping[entry] = id("clappers");
    }
    if (mode() == 3 && level() == 8) {
      add_child(stops_, workshop_scene(id("workshop"), line_.pose_at(e.at + 6)));
      reg_.single["FinalCutScene"] = id("workshop");
    }
    add_child(markers_, std::move(m));
  }

  void accident(const RouteEvent& e) {
    ojson m = marker("Accident", "Accident", e.at);
    // Child 0: the bus ends up swung across its lane and tilted.
    ojson twist = object("", "CrashRotation");
    // Added before the car and the cone so that it stays child 0.
    with_rotation(twist, {0, 38, 6});
    add_child(m, std::move(twist));
    add_child(m, visual("CrashedCar", {-1.5, 0.7, 9}, {1.9, 1.0, 4.4}, "car_red", "box", {0, 65, 0}));
    add_child(m, visual("Cone", {2.5, 0.4, 4}, {0.5, 0.8, 0.5}, "cone_orange", "cylinder"));
    // The marker is wrapped in a hidden parent whose id is registered, so activating that one
    // object reveals trigger and wreck together. The parent has no position of its own, which
    // leaves the marker in place.
    if (mode() == 3 && level() == 6) {
      // Shown when the passengers are picked up: where the trip ends.
      ojson site = object(id("dropPoint6"), "Drop_Pointlevel6");
      inactive(site);
      add_child(site, std::move(m));
      reg_.single["Drop_Pointlevel6"] = id("dropPoint6");
      add_child(markers_, std::move(site));
      return;
    }
    add_child(markers_, std::move(m));
  }

  void door_laser(const RouteEvent& e) {
    // check_rules() admits the event only in mode 2 levels 3 and 6, so anything but 3 means 6.
    const int entry = level() == 3 ? 0 : 1;
    add_child(markers_, marker("DoorLaser", "DoorLaser", e.at));
    // The event has two distances: the trigger stands at `at`, the barrier itself at `laser`.
    const Pose p = line_.pose_at(e.laser);
    ojson laser = object(id("laser"), "LaserBarrier");
    laser["tag"] = "Barrier";
    with_position(laser, at_height(p.p, 0));
    with_rotation(laser, {0, p.heading, 0});
    // 2.4 m high and centred at 1.2, so the barrier rests on the ground. The beams sit at 0.4,
    // 0.9, 1.4 and 1.9 m.
    add_component(laser, solid_box({10.4, 2.4, 0.3}, 1.2));
    for (int k = 0; k < 4; ++k) add_child(laser, visual("Beam" + std::to_string(k), {0, 0.4 + 0.5 * k, 0}, {10.4, 0.06, 0.06}, "laser_red"));
    reg_.door_laser[entry] = id("laser");
    add_child(props_, std::move(laser));
  }

  void hurdle_marker(const RouteEvent& e) {
    if (std::fabs(e.side) > kInLane) fail(e.where + ".side", "a \"hurdle\" marker stands across the driving line: at most 1 m to a side");
    const Pose p = line_.pose_at(e.at);
    // Built by hand with a small trigger over the lane instead of through marker_at(), so it is
    // not in spans_ and the street check does not cover it. Its fixed id allows for one per level.
    ojson m = object(id("hurdleMarker"), "HurdleMarker");
    m["tag"] = "hurdle";
    with_position(m, at_height(p.offset(e.side, 0), 0));
    with_rotation(m, {0, p.heading, 0});
    add_component(m, trigger_box({4, 3, 4}, 1.5));
    add_child(m, visual("RoadBlock", {0, 0.5, 0}, {3.5, 1, 0.4}, "barrier_stripes"));
    add_child(markers_, std::move(m));
  }

  void hurdle(const RouteEvent& e) {
    if (std::fabs(e.side) > kInLane) fail(e.where + ".side", "a hurdle stands in the lane, on the driving line: at most 1 m to a side");
    const Pose p = line_.pose_at(e.at);
    // The whole metre in the id keeps several hurdles of one level apart.
    ojson h = object(id("hurdle" + std::to_string(static_cast<int>(e.at))), "Hurdle");
    with_position(h, at_height(p.offset(e.side, 0), 0));
    with_rotation(h, {0, p.heading, 0});
    add_component(h, solid_box({1.2, 1.0, 1.2}, 0.5));
    ojson script = component("Hurdle");
    script["DriveCarefullyText"] = "driveCarefully";
    script["HurdleClip"] = "hurdleClip";
    add_component(h, std::move(script));
    add_child(h, visual("Barrel", {0, 0.5, 0}, {1.0, 0.5, 1.0}, "cone_orange", "cylinder"));
    add_child(props_, std::move(h));
  }

  // Mode 2's route is lined with barriers; they stop short of corners and the route's ends.
  // Each run is cut open at every crossing street, which the route may drive later.
  void line_with_barriers() {
    const auto& pts = line_.points();
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
      const Pose seg{pts[i], heading_of(pts[i + 1] - pts[i])};
      const double len = length(pts[i + 1] - pts[i]);
      // A 200 m segment between two corners is scanned from 30 to 170 m, which leaves the turning
      // space free at both ends.
      const double from = i == 0 ? -12 : kBarrierGap, to = i + 2 == pts.size() ? len + 12 : len - kBarrierGap;
      int run = 0;
      double run_start = -1;
      for (double s = from; s <= to + 0.01; s += 2) {
        // Tested at the street centre, so both sides of the road open at the same place.
        const bool open = !near_crossing(seg.offset(-map_.lane, s), seg.heading);
        if (open && run_start < 0) run_start = s;
        if ((!open || s + 2 > to + 0.01) && run_start >= 0) {
          // A closed sample ends the run at the previous one: open from 30 to 60 and closed at 62
          // gives 30 to 60. If the scan ends while still open, the last sample is the end.
          const double end = open ? s : s - 2;
          // Pieces under 4 m are dropped. `run` advances only for those built, so their numbers
          // have no holes.
          if (end - run_start >= 4) barrier_run(i, run++, seg, run_start, end);
          run_start = -1;
        }
      }
    }
  }

  bool near_crossing(V2 p, double heading) const {
    const Pose along{p, heading};
    for (const auto& [a, b] : streets_) {
      const V2 d = b - a;
      // The dot product of unit directions is 1 or -1 for parallel streets, with a tolerance of
      // about 2.6 degrees. Without this test the street being driven, at distance 0, would count
      // as a crossing and no barrier would be built.
      const bool parallel = std::fabs(std::fabs(dot(d * (1 / length(d)), along.forward())) - 1) < 1e-3;
      if (!parallel && distance_to_segment(p, a, b) < kBarrierGap) return true;
    }
    return false;
  }

  void barrier_run(std::size_t segment, int run, const Pose& seg, double from, double to) {
    // Sides are measured from the driving line, so -lane centres the pair on the street, 6 m to
    // either side.
    for (double side : {-kBarrierSide - map_.lane, kBarrierSide - map_.lane}) {
      // The first run of a segment has no number: segment 2 gives barrier2L, then barrier2L1.
      ojson b = object(id("barrier" + std::to_string(segment) + (side < 0 ? "L" : "R") + (run ? std::to_string(run) : "")), "Barrier");
      b["tag"] = "Barrier";
      // A run from 30 to 60 becomes one box 30 m long, placed by its centre at 45.
      with_position(b, at_height(seg.offset(side, (from + to) / 2), 0));
      with_rotation(b, {0, seg.heading, 0});
      add_component(b, solid_box({0.6, 1.0, to - from}, 0.5));
      add_child(b, visual("Blocks", {0, 0.5, 0}, {0.6, 1.0, to - from}, "barrier_stripes"));
      add_child(props_, std::move(b));
    }
  }

  // ---- the opening -------------------------------------------------------------------------

  void add_cut_scene(ojson& root) {
    if (mode() == 3 && level() > 10) {
      add_child(root, start_panel());
      return;
    }
    ojson scene = object(id("cutScene"), "CutScene");
    add_component(scene, component("CutSceneManagerScript"));
    // Mode 1 levels 11 to 15 still get the scene object and its script, but no sets.
    if (level() <= 10) {
      // The opening's sets by level, modes 1 and 3. Mode 3's set 1 is a second shot in levels
      // 3, 8 and 9, hidden until then; in level 1 both sets play together.
      static const char* sets[2][10][2] = {
          {{"orbit", ""}, {"street", ""}, {"orbit", ""}, {"door", ""}, {"street", ""},
           {"orbit", ""}, {"door", ""}, {"street", ""}, {"orbit", ""}, {"street", ""}},
          {{"orbit", "crowd"}, {"door", ""}, {"orbit", "street"}, {"door", ""}, {"orbit", ""},
           {"orbit", ""}, {"street", ""}, {"orbit", "street"}, {"orbit", "street"}, {"orbit", ""}}};
      const Pose start = line_.pose_at(0);
      int i = 0;
      for (const char* kind : sets[mode() == 1 ? 0 : 1][level() - 1]) {
        // An empty name marks a level with a single set.
        if (!*kind) break;
        // The last argument says whether the set shows at once: the first does, and in level 1 so
        // does the second.
        add_child(scene, opening_set(id("set" + std::to_string(i)), kind, start, i == 0 || level() == 1));
        ++i;
      }
    }
    add_child(root, std::move(scene));
  }

  // Mode 3 levels 11 to 15 have no opening scene to open the objective panel: they bring a
  // panel of their own, closed the same way, which hands over to the engine button.
  ojson start_panel() {
    ojson canvas = object(id("startCanvas"), "StartCanvas");
    ojson c = component("Canvas");
    c["sortOrder"] = 1;
    add_component(canvas, std::move(c));
    // Kept in a variable because the close button at the end has to target this same id.
    const std::string panel_id = id("objectivePanel");
    ojson panel = object(panel_id, "ObjectivePanel");
    add_component(panel, ojson{{"type", "RectTransform"}, {"size", vec(820, 360, 0)}});
    add_component(panel, ojson{{"type", "Image"}, {"color", ojson::array({0.05, 0.08, 0.14, 0.92})}});
    ojson objective = component("Objective");
    // Refers by id to the label that is added further down.
    objective["ObjectiveText"] = id("objectiveText");
    objective["Instructions"] = instructions_;
    // Has no level prefix because the button is not part of this level; the panels share it.
    objective["EngineBtn"] = "engineButton";
    add_component(panel, std::move(objective));
    ojson title = object("", "Title");
    add_component(title, ojson{{"type", "RectTransform"}, {"offset", vec(0, 130, 0)}, {"size", vec(600, 60, 0)}});
    add_component(title, ojson{{"type", "Text"}, {"text", "OBJECTIVE"}, {"fontSize", 40}, {"color", ojson::array({0.95, 0.72, 0.12, 1})}});
    add_child(panel, std::move(title));
    ojson label = object(id("objectiveText"), "ObjectiveText");
    add_component(label, ojson{{"type", "RectTransform"}, {"offset", vec(0, 10, 0)}, {"size", vec(740, 160, 0)}});
    add_component(label, ojson{{"type", "Text"}, {"text", "Drive to the finish and mind the hints on the way."}, {"fontSize", 28}});
    add_child(panel, std::move(label));
    // The button comes from a shared template: "set" changes fields by component and name, and
    // "overrides" reaches its child Label. A click calls DisableObjective on this panel's own
    // Objective.
    ojson ok = {{"template", "ui/button.json"},
                {"id", id("objectiveOk")},
                {"name", "CloseButton"},
                {"set", {{"RectTransform.offset", vec(0, -120, 0)},
                         {"RectTransform.size", vec(220, 64, 0)},
                         {"Image.color", ojson::array({0.18, 0.66, 0.32, 1})},
                         {"Button.onClick", ojson::array({{{"target", panel_id}, {"component", "Objective"}, {"operation", "DisableObjective"}}})}}},
                {"overrides", {{"Label", {{"set", {{"Text.text", "OK"}}}}}}}};
    add_child(panel, std::move(ok));
    add_child(canvas, std::move(panel));
    return canvas;
  }

  const LevelRoute& desc_;
  const MapLayout& map_;
  Registry& reg_;
  const ojson& instructions_;
  // Every event distance outside a branch is read against this line.
  DrivingLine line_;
  std::string prefix_;
  bool city_;
  PathPoints paths_;
  // Valid only between their creation in build() and the moves into the root.
  ojson markers_, stops_, props_;
  std::vector<std::pair<V2, V2>> streets_;  // the map's street centre pieces, world coordinates
  std::vector<MarkerSpan> spans_;           // every route marker built, for the carriageway rule
};

}  // namespace

// The builder is a temporary that lasts for this call; what remains is the returned tree and the
// entries written to `reg`.
ojson build_level(const LevelRoute& desc, const MapLayout& map, Registry& reg, const ojson& instructions) {
  return LevelBuilder(desc, map, reg, instructions).build();
}

std::vector<V2> stop_points(const LevelRoute& desc, const MapLayout& map) {
  // Same nodes and lane as the builder uses, so these points match the stop poses built later.
  const DrivingLine line(world_route(desc, map), map.lane);
  std::vector<V2> out;
  for (const RouteEvent& e : desc.events)
    if (is_stop(e.type)) out.push_back(line.pose_at(e.at).p);
  return out;
}

}  // namespace br::content
