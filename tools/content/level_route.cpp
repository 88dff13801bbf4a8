// Reading maps.json and the level files, with errors that say where and what.
#include "tools/content/level_route.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tools/content/maps.h"
#include "tools/content/scenes.h"

namespace br::content {
namespace {
using json = nlohmann::json;

// Reads the map and level JSON into MapLayout and LevelRoute values, stopping with a ContentError
// at the first value that does not fit. Both readers load the whole document first, then take it
// apart through a Reader, which carries the file name and is handed the growing JSON path on each
// call. Key names are checked before the values beside them are read, so a misspelt optional key
// is an error instead of a silent default. Coordinates stay map-local here.
json parse(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw ContentError(file.string() + ": cannot open the file");
  std::stringstream buf;
  buf << in.rdbuf();
  try {
    return json::parse(buf.str());
  } catch (const json::parse_error& e) {
    throw ContentError(file.string() + ": malformed JSON (" + e.what() + ")");
  }
}

// Holds the fixed start of each message. read_maps makes a fresh one per map so that the map's
// name joins the prefix, giving for instance "maps.json: city1.roads[3]: expected two points".
struct Reader {
  std::string where;  // file and JSON path so far

  [[noreturn]] void fail(const std::string& path, const std::string& what) const {
    throw ContentError(where + (path.empty() ? "" : "." + path) + ": " + what);
  }
  // `path` leads to `o`; empty for the document itself.
  const json& need(const json& o, const std::string& key, const std::string& path = "") const {
    // The check has to come first: indexing a const json object with an absent key is undefined in
    // nlohmann::json. The reference returned on the next line points into the caller's document,
    // which must outlive it.
    if (!o.is_object() || !o.contains(key)) fail(path.empty() ? key : path + "." + key, "missing");
    return o[key];
  }
  double number(const json& v, const std::string& path) const {
    if (!v.is_number()) fail(path, "expected a number");
    return v.get<double>();
  }
  std::string text(const json& v, const std::string& path) const {
    if (!v.is_string()) fail(path, "expected a string");
    return v.get<std::string>();
  }
  V2 point(const json& v, const std::string& path) const {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) fail(path, "expected [x, z]");
    return {v[0].get<double>(), v[1].get<double>()};
  }
  // Checks only the lower bound; callers that want exactly two points test the size again. Each
  // element's index goes into the path, so a bad third point of a route is reported as route[2].
  std::vector<V2> points(const json& v, const std::string& path, std::size_t at_least) const {
    if (!v.is_array() || v.size() < at_least) fail(path, "expected a list of at least " + std::to_string(at_least) + " [x, z] points");
    std::vector<V2> out;
    for (std::size_t i = 0; i < v.size(); ++i) out.push_back(point(v[i], path + "[" + std::to_string(i) + "]"));
    return out;
  }
  // Null and an empty array have no items and pass here; the need calls that follow reject them as
  // missing their keys.
  void only(const json& o, std::initializer_list<const char*> keys, const std::string& path) const {
    for (const auto& [k, v] : o.items())
      if (std::none_of(keys.begin(), keys.end(), [&](const char* key) { return k == key; }))
        fail(path.empty() ? k : path + "." + k, "unknown key");
  }
};
}  // namespace

const std::vector<std::string>& event_types() {
  static const std::vector<std::string> types = {
      "Pickup", "PickUp2", "Drop", "Passenger", "CheckPoint", "Heart", "TurnLeft", "TurnRight", "TurnLeftOff",
      "TurnRightOff", "Mode3TurnLeftMessageOff", "SeatBelt", "Again", "Rain", "Arrow", "FailMessage", "hurdle",
      "Accident", "Mid_CutScene", "Finish_Point", "DoorLaser", "Hurdle"};
  return types;
}

std::map<std::string, MapLayout> read_maps(const std::filesystem::path& file) {
  const json doc = parse(file);
  Reader r{file.string()};
  if (!doc.is_object()) r.fail("", "expected an object of maps");
  std::map<std::string, MapLayout> maps;
  for (const auto& [name, m] : doc.items()) {
    Reader mr{file.string() + ": " + name};
    mr.only(m, {"origin", "lane", "style", "roads", "placements", "traffic"}, "");
    MapLayout layout;
    layout.name = name;
    layout.origin = mr.point(mr.need(m, "origin"), "origin");
    if (m.contains("lane")) layout.lane = mr.number(m["lane"], "lane");
    layout.style = mr.text(mr.need(m, "style"), "style");
    // The map builder tests only for "city" and treats everything else as a depot, so a typo let
    // through here would silently raise a hall.
    if (layout.style != "city" && layout.style != "depot") mr.fail("style", "expected \"city\" or \"depot\"");
    const json& roads = mr.need(m, "roads");
    if (!roads.is_array()) mr.fail("roads", "expected a list of [[x, z], [x, z]] pieces");
    for (std::size_t i = 0; i < roads.size(); ++i) {
      auto pts = mr.points(roads[i], "roads[" + std::to_string(i) + "]", 2);
      // points() has already refused fewer than two, so this catches three or more; a bent street
      // must be written as several pieces.
      if (pts.size() != 2) mr.fail("roads[" + std::to_string(i) + "]", "expected two points");
      layout.roads.emplace_back(pts[0], pts[1]);
    }
    if (m.contains("placements")) {
      const json& ps = m["placements"];
      if (!ps.is_array()) mr.fail("placements", "expected a list");
      for (std::size_t i = 0; i < ps.size(); ++i) {
        const std::string p = "placements[" + std::to_string(i) + "]";
        mr.only(ps[i], {"type", "at", "heading"}, p);
        Placement pl{mr.text(mr.need(ps[i], "type", p), p + ".type"), mr.point(mr.need(ps[i], "at", p), p + ".at"), 0};
        const auto& types = placement_types();
        // Refusing the type here yields a located ContentError, which main reports. The builder's
        // own exception for an unknown type is a std::invalid_argument, which main does not catch.
        if (std::find(types.begin(), types.end(), pl.type) == types.end()) mr.fail(p + ".type", "unknown placement '" + pl.type + "'");
        if (ps[i].contains("heading")) pl.heading = mr.number(ps[i]["heading"], p + ".heading");
        layout.placements.push_back(pl);
      }
    }
    if (m.contains("traffic")) {
      const json& ts = m["traffic"];
      if (!ts.is_array()) mr.fail("traffic", "expected a list of looping paths");
      for (std::size_t i = 0; i < ts.size(); ++i) layout.traffic.push_back(mr.points(ts[i], "traffic[" + std::to_string(i) + "]", 3));
    }
    maps[name] = std::move(layout);
  }
  return maps;
}

LevelRoute read_level(const std::filesystem::path& file, int mode, int level) {
  const json doc = parse(file);
  Reader r{file.string()};
  r.only(doc, {"route", "events"}, "");
  LevelRoute desc;
  // Mode and level come from the caller and are not compared with the file's contents, which may
  // hold only route and events.
  desc.mode = mode;
  desc.level = level;
  desc.file = file;
  desc.route = r.points(r.need(doc, "route"), "route", 2);
  const json& events = r.need(doc, "events");
  if (!events.is_array()) r.fail("events", "expected a list");
  for (std::size_t i = 0; i < events.size(); ++i) {
    const std::string p = "events[" + std::to_string(i) + "]";
    const json& e = events[i];
    r.only(e, {"type", "at", "side", "laser", "scene", "finish", "branch"}, p);
    RouteEvent ev;
    ev.where = file.string() + ": " + p;
    ev.type = r.text(r.need(e, "type", p), p + ".type");
    const auto& types = event_types();
    if (std::find(types.begin(), types.end(), ev.type) == types.end()) r.fail(p + ".type", "unknown route event '" + ev.type + "'");
    ev.at = r.number(r.need(e, "at", p), p + ".at");
    if (e.contains("side")) ev.side = r.number(e["side"], p + ".side");
    if (e.contains("laser")) ev.laser = r.number(e["laser"], p + ".laser");
    if (e.contains("scene")) ev.scene = r.text(e["scene"], p + ".scene");
    if (e.contains("finish")) {
      if (!e["finish"].is_boolean()) r.fail(p + ".finish", "expected true or false");
      ev.finish = e["finish"].get<bool>();
    }
    if (e.contains("branch")) {
      if (ev.type != "FailMessage") r.fail(p + ".branch", "only a \"FailMessage\" stands on a wrong branch");
      ev.branch = r.points(e["branch"], p + ".branch", 2);
      if (ev.branch.size() != 2) r.fail(p + ".branch", "expected two points: the junction and where the wrong street leads");
    }
    // A branch that is present has exactly two points by now, so an empty one means the key was
    // absent.
    if (ev.type == "FailMessage" && ev.branch.empty())
      r.fail(p + ".branch", "missing: a \"FailMessage\" stands on the wrong turn of a junction, [[x, z], [x, z]] from the junction");
    // Tests for the key and not the value, because ev.laser is 0 by default and 0 is also a
    // distance a file may give.
    if (ev.type == "DoorLaser" && !e.contains("laser")) r.fail(p + ".laser", "missing: where the laser barrier stands");
    if (ev.type == "Mid_CutScene") {
      const auto& kinds = mid_scene_kinds();
      // An absent scene leaves ev.scene empty, and the message then says missing instead of
      // quoting a name. The accepted kinds are printed from mid_scene_kinds, so the text follows
      // that list when it changes.
      if (std::find(kinds.begin(), kinds.end(), ev.scene) == kinds.end()) {
        std::string list;
        for (const auto& k : kinds) list += (list.empty() ? "" : ", ") + k;
        r.fail(p + ".scene", (ev.scene.empty() ? std::string("missing") : "unknown scene '" + ev.scene + "'") + " (expected " + list + ")");
      }
    }
    desc.events.push_back(ev);
  }
  return desc;
}

}  // namespace br::content
