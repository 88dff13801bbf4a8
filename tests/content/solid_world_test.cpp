// The solid world of the generated maps: everything that looks solid has a collider that no
// route reaction counts, and the playable area holds the bus. The drive runs the maps'
// colliders with the authored bus alone (no script holds or places it). Depends on the
// generated gameplay scene, the scene loader, physics and the vehicle package.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/physics/box_collider.h"
#include "engine/render/components.h"
#include "game/level/player_collision_control.h"
#include "tests/content/scene_check.h"
#include "vehicle/vehicle_controller.h"

namespace br::testing {
namespace {

json scene_json(const std::string& file) { return parse_json_file(scene_path(file)); }

const json* find_id(const json& list, const std::string& id) {
  for (const json& o : list) {
    if (o.value("id", "") == id) return &o;
    if (o.contains("children"))
      if (const json* f = find_id(o["children"], id)) return f;
  }
  return nullptr;
}

// `o` with only the components of `keep` and no triggers, all the way down.
json physics_only(json o, const std::set<std::string>& keep) {
  json kept = json::array();
  for (const json& c : o.value("components", json::array()))
    if (keep.count(c["type"]) && !c.value("is_trigger", false)) kept.push_back(c);
  o["components"] = kept;
  o.erase("active");
  if (o.contains("children"))
    for (json& c : o["children"]) c = physics_only(c, keep);
  return o;
}

// Names of the generated objects that stand in the bus's way.
const std::set<std::string>& solid_names() {
  static const std::set<std::string> names = {"Building", "Tree", "Pavement", "Tower", "GuardHouse", "Back",
                                              "Post", "ParkedVan", "EdgeWall", "DepotHall", "LampPost", "Roof"};
  return names;
}

TEST(SolidWorld, EverythingThatLooksSolidHasAColliderNoReactionCounts) {
  Log::set_echo(false);
  const SceneContent scene = load_scene_file(scene_path("Bus1_GamePlayScene.json"));
  std::map<std::string, int> seen;
  each_object(scene, [&](const Object& o) {
    if (!solid_names().count(o.name())) return;
    ++seen[o.name()];
    const BoxCollider* box = o.get_component<BoxCollider>();
    EXPECT_TRUE(box && !box->is_trigger()) << o.path() << " looks solid and has no solid collider";
    EXPECT_FALSE(PlayerCollisionControl::reacts_to(o.tag()) || o.tag() == "Barrier") << o.path() << " is tagged " << o.tag();
  });
  for (const std::string& name : solid_names()) EXPECT_GT(seen[name], 0) << "no " << name << " in the scene";
}

struct Start {
  const char* map;
  const char* pose;  // a level's start pose
};

class PlayableArea : public ::testing::TestWithParam<Start> {};

// Full throttle with the wheel held still, from a level's start: whatever the bus meets, it
// stays on the ground and inside the area's walls.
TEST_P(PlayableArea, HoldsTheBusAtFullThrottleWhateverItsSteering) {
  const Start s = GetParam();
  const json scene = scene_json("Bus1_GamePlayScene.json");
  const json* map = find_id(scene["objects"], s.map);
  const json* pose = find_id(scene["objects"], s.pose);
  ASSERT_TRUE(map && pose);
  json bus = physics_only(scene_json("gameplay/bus.json"), {"Rigidbody", "BoxCollider", "VehicleController", "WheelCollider"});
  bus["components"][0]["is_kinematic"] = false;

  double lo_x = 1e9, hi_x = -1e9, lo_z = 1e9, hi_z = -1e9;
  for (const json& part : (*map)["children"])
    if (part["name"] == "EdgeWalls")
      for (const json& wall : part["children"]) {
        lo_x = std::min(lo_x, wall["position"][0].get<double>()), hi_x = std::max(hi_x, wall["position"][0].get<double>());
        lo_z = std::min(lo_z, wall["position"][2].get<double>()), hi_z = std::max(hi_z, wall["position"][2].get<double>());
      }
  ASSERT_LT(lo_x, hi_x) << s.map << " has no edge walls";

  for (float steer : {-1.0f, 0.0f, 0.35f, 1.0f}) {
    SCOPED_TRACE("steer " + std::to_string(steer));
    Harness h;
    bus["position"] = (*pose)["position"];
    bus["rotation"] = (*pose)["rotation"];
    h.load_json({{"name", "Area"}, {"objects", json::array({physics_only(*map, {"BoxCollider"}), bus})}});
    Object& b = h.at("/Bus");
    VehicleController& v = *b.get_component<VehicleController>();
    v.start_engine();
    v.set_input(1, steer, 0);
    double lowest = 1e9;
    for (int i = 0; i < 60 * 50; ++i) {
      h.world.frame(0.02);
      const Vec3 p = b.position();
      lowest = std::min(lowest, static_cast<double>(p.y));
      if (p.x < lo_x || p.x > hi_x || p.z < lo_z || p.z > hi_z || p.y < 0) break;
    }
    const Vec3 p = b.position();
    EXPECT_TRUE(p.x > lo_x && p.x < hi_x && p.z > lo_z && p.z < hi_z) << "left the area at " << p.x << ", " << p.z;
    EXPECT_GT(lowest, 0) << "fell below the ground";
  }
}

INSTANTIATE_TEST_SUITE_P(Starts, PlayableArea,
                         ::testing::Values(Start{"city1", "m1l01.start"}, Start{"city1", "m1l06.start"},
                                           Start{"city1", "m1l12.start"}, Start{"depot", "m2l01.start"},
                                           Start{"depot", "m2l05.start"}, Start{"depot", "m2l12.start"},
                                           Start{"city3", "m3l01.start"}, Start{"city3", "m3l07.start"},
                                           Start{"city3", "m3l13.start"}),
                         [](const auto& info) { return std::string(info.param.pose).substr(0, 5); });

}  // namespace
}  // namespace br::testing
