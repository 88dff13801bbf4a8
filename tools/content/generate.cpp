// Assembly: maps and levels are built, then their ids are written into the base scene's
// scripts (level arrays, start poses, the registry on both bus bodies, roads and traffic).
// Every array entry a script indexes must have been filled, or generation stops and says
// which level should have provided it.
#include "tools/content/generate.h"

#include <fstream>
#include <functional>
#include <sstream>

#include "tools/content/content_model.h"
#include "tools/content/level_content.h"
#include "tools/content/level_route.h"
#include "tools/content/maps.h"

namespace br::content {
namespace {

// Produces the scene text in one pass over a base document held in memory. Level descriptions are
// read first, because building the maps needs the stop points; then maps, traffic and levels are
// built, leaving their ids in one shared Registry. Only when the Registry has passed the
// completeness checks are its ids copied into the base scene's components. Input that cannot be
// opened, parsed or matched ends the run with a ContentError, so no partial scene text is
// returned.
ojson read_base(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw ContentError(file.string() + ": cannot open the file");
  std::stringstream buf;
  buf << in.rdbuf();
  try {
    return ojson::parse(buf.str());
  } catch (const ojson::parse_error& e) {
    throw ContentError(file.string() + ": malformed JSON (" + e.what() + ")");
  }
}

// Depth-first search that returns the first match in document order, or null. The pointer leads
// into the list itself, so it must not be kept across an insertion that could move the elements.
ojson* find_object(ojson& list, const std::string& id) {
  for (ojson& o : list) {
    if (o.value("id", "") == id) return &o;
    if (o.contains("children"))
      if (ojson* f = find_object(o["children"], id)) return f;
  }
  return nullptr;
}

// Keeps the document together with its path, so a failed lookup can name the file.
struct Base {
  ojson doc;
  std::filesystem::path file;

  ojson& object_with(const std::string& id) {
    ojson* o = find_object(doc["objects"], id);
    if (!o) throw ContentError(file.string() + ": the base scene has no object '" + id + "'");
    return *o;
  }
  // Returns the first component of that type. A missing object or component throws, so callers can
  // write through the reference without a null check.
  ojson& component_of(const std::string& id, const std::string& type) {
    for (ojson& c : object_with(id)["components"])
      if (c["type"] == type) return c;
    throw ContentError(file.string() + ": object '" + id + "' has no " + type);
  }
};

// Keeps the order, so entry i of the vector is index i in the script's array.
ojson ids(const std::vector<std::string>& v) { return ojson(v); }

// Every entry must be filled; `who` names the level that provides entry i.
void complete(const std::vector<std::string>& v, const std::string& field, const std::function<std::string(std::size_t)>& who) {
  // Stops at the first empty entry; `who` is called only then, to word the error.
  for (std::size_t i = 0; i < v.size(); ++i)
    if (v[i].empty()) throw ContentError(field + " entry " + std::to_string(i) + " is empty: " + who(i) + " should provide it");
}

// Mode 1 level 5 becomes levels/mode1/level05.json under the assets folder.
std::filesystem::path level_file(const std::filesystem::path& assets, int mode, int level) {
  char name[32];
  std::snprintf(name, sizeof name, "level%02d.json", level);
  return assets / "levels" / ("mode" + std::to_string(mode)) / name;
}

}  // namespace

std::string generate_gameplay_scene(const std::filesystem::path& assets) {
  Base base{read_base(assets / "scenes/gameplay/base.json"), assets / "scenes/gameplay/base.json"};
  const auto maps = read_maps(assets / "levels/maps.json");
  // The reference points into `maps`, which lives until generation ends, so builders may hold on
  // to it meanwhile.
  auto map_named = [&](const char* name) -> const MapLayout& {
    auto it = maps.find(name);
    if (it == maps.end()) throw ContentError((assets / "levels/maps.json").string() + ": no map '" + name + "'");
    return it->second;
  };
  static const char* map_of_mode[kModes] = {"city1", "depot", "city3"};
  Registry reg;

  // The levels of a mode share one map, so the stops of all 15 are pooled per mode before that map
  // is built.
  std::vector<LevelRoute> descs[kModes];
  std::vector<V2> stops[kModes];
  for (int m = 1; m <= kModes; ++m)
    for (int l = 1; l <= kLevels; ++l) {
      descs[m - 1].push_back(read_level(level_file(assets, m, l), m, l));
      for (V2 s : stop_points(descs[m - 1].back(), map_named(map_of_mode[m - 1])))
        stops[m - 1].push_back(s);
    }

  ojson& objects = base.doc["objects"];
  ojson city1 = build_map(map_named("city1"), reg, stops[0]);
  ojson city3 = build_map(map_named("city3"), reg, stops[2]);
  ojson depot = build_map(map_named("depot"), reg, stops[1]);
  ojson traffic1 = build_traffic(map_named("city1"), reg);
  // Goes under city3 and so is switched with it, while city1's traffic becomes a root object of
  // its own.
  add_child(city3, build_traffic(map_named("city3"), reg));
  // Each mode's scenery shows only in its mode; the level set-up switches them on.
  inactive(city1);
  inactive(city3);
  objects.push_back(std::move(city1));
  objects.push_back(std::move(city3));
  objects.push_back(std::move(depot));
  objects.push_back(std::move(traffic1));

  // A copy, not a reference into the document; the start panels of mode 3 levels 11 to 15 reuse
  // it.
  const ojson instructions = base.component_of("objectivePanel", "Objective")["Instructions"];
  ojson levels = object("levels", "Levels");
  for (int m = 1; m <= kModes; ++m)
    for (const LevelRoute& desc : descs[m - 1]) add_child(levels, build_level(desc, map_named(map_of_mode[m - 1]), reg, instructions));
  objects.push_back(std::move(levels));

  // Every entry the scripts index for levels 1 to 15.
  auto level_name = [](int mode, std::size_t i) { return "mode " + std::to_string(mode) + " level " + std::to_string(i + 1); };
  for (int m = 0; m < kModes; ++m) {
    complete(reg.levels[m], "level content", [&](std::size_t i) { return level_name(m + 1, i); });
    complete(reg.poses[m], "start pose", [&](std::size_t i) { return level_name(m + 1, i); });
  }
  // The inverse of the level builder's stop_index(): entry 3 is mode 1 level 4, and entry 13 is
  // mode 2 level 4.
  auto stop_level = [&](std::size_t i) { return i < 10 ? level_name(1, i) : level_name(2, i - 10); };
  complete(reg.pickup, "PassengerPickUp", stop_level);
  complete(reg.dummy, "DummyPickUpPassenger", stop_level);
  complete(reg.drop_point, "DropPoint", stop_level);
  complete(reg.passengers2, "Passengers2", [](std::size_t i) { return "mode 1 level " + std::to_string(i + 5) + "'s \"Passenger\" stop"; });
  complete(reg.dummy2, "DummyPassenger2", [](std::size_t i) { return "mode 1 level " + std::to_string(i + 5); });
  complete(reg.door_laser, "DoorLaser", [](std::size_t i) { return i == 0 ? "mode 2 level 3" : "mode 2 level 6"; });
  complete(reg.clapping, "Clapping_DummyPassengers", [](std::size_t i) { return "mode 3 level " + std::to_string(i == 0 ? 1 : i == 1 ? 3 : 9) + "'s finish"; });
  // Entry-to-level table that must agree with the switch in place_groups(): entries 2 and 3 both
  // come from level 5, entries 6 and 7 from level 10.
  complete(reg.mode3, "Mode3_Passengers", [](std::size_t i) {
    static const int lv[] = {2, 4, 5, 5, 6, 7, 10, 10};
    return "mode 3 level " + std::to_string(lv[i]);
  });
  // Indexing the map creates an empty string for a field nobody set, so unset and empty fields
  // fail alike.
  for (const char* f : {"PickUp2", "Passenger2", "Drop_Pointlevel5", "Drop_Pointlevel6", "Drop_Pointlevel7", "PickUp2_10",
                        "Passsenger2_10", "DropPointlevel10", "FinalCutScene"})
    if (reg.single[f].empty()) throw ContentError(std::string(f) + " is not set: mode 3's level content should provide it");
  if (reg.roads.size() < 14) throw ContentError("mode 1's city has " + std::to_string(reg.roads.size()) + " roads; the night set-up repaints 14");
  if (reg.traffic.size() < 3) throw ContentError("the traffic has " + std::to_string(reg.traffic.size()) + " cars; mode 2 leaves out 3");

  // References into the document are taken after the last push onto `objects`, since growing that
  // array could move what they point to.
  ojson& select = base.component_of("levelSelection", "LevelSeletion");
  select["levels"] = ids(reg.levels[0]);
  select["levelsTwo"] = ids(reg.levels[1]);
  select["levelsThree"] = ids(reg.levels[2]);
  select["PlayerPos"] = ids(reg.poses[0]);
  select["PlayerPosTwo"] = ids(reg.poses[1]);
  select["PlayerPosThree"] = ids(reg.poses[2]);
  select["Environment"] = "city1";
  select["Environment3"] = "city3";
  ojson& lights = base.component_of("sun", "LightSet");
  lights["Roads"] = ids(reg.roads);
  // The size check above makes begin() + 3 a valid end.
  lights["TrafficObjects"] = ids(std::vector<std::string>(reg.traffic.begin(), reg.traffic.begin() + 3));

  // Both bus bodies get identical fields, under keys such as "PlayerCollisionControl.DropPoint".
  for (const char* bus : {"bus1", "bus2"}) {
    ojson& set = base.object_with(bus)["set"];
    auto put = [&](const std::string& field, ojson v) { set["PlayerCollisionControl." + field] = std::move(v); };
    put("PassengerPickUp", ids(reg.pickup));
    put("DummyPickUpPassenger", ids(reg.dummy));
    put("DropPoint", ids(reg.drop_point));
    put("Passengers2", ids(reg.passengers2));
    put("DummyPassenger2", ids(reg.dummy2));
    put("DoorLaser", ids(reg.door_laser));
    put("Clapping_DummyPassengers", ids(reg.clapping));
    put("Mode3_Passengers", ids(reg.mode3));
    // The map's keys become script field names unchanged, so their spelling matters,
    // "Passsenger2_10" included.
    for (const auto& [field, id] : reg.single) put(field, id);
  }
  // Mode 3 level 2 left this group in the Registry because its parent is in the base scene. It is
  // moved out, so nothing may read group0 afterwards.
  add_child(base.object_with("sitDropPoint"), std::move(reg.group0));
  // Held in a named variable because items() refers to the object and would not keep a temporary
  // alive.
  const ojson materials = generated_materials();
  // A generated material replaces one of the same name in the base.
  for (auto& [name, def] : materials.items()) base.doc["materials"][name] = def;
  return write_scene(base.doc);
}

}  // namespace br::content
