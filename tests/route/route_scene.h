// The route fixture scene in a harness: the gameplay scene of tests/fixtures/route with
// optional extra objects and field edits, the menu stub before it in the build list, and
// helpers that report markers and hits through the physics world's own delivery.
// Depends on tests/support/harness.h, the level-play scripts and the route scripts.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/require.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/platform.h"
#include "engine/render/components.h"
#include "engine/scene/registry.h"
#include "game/level/game_play.h"
#include "game/level/level_timer.h"
#include "game/level/truck_load.h"
#include "game/level/player_collision_control.h"
#include "game/state/selection.h"
#include "tests/support/harness.h"
#include "vehicle/mobile_controls.h"
#include "vehicle/vehicle_controller.h"

namespace br::testing {

inline std::filesystem::path route_fixture(const std::string& name) {
  return source_dir() / "tests/fixtures/route" / name;
}

// The object with `id` anywhere in a scene document; fails the test when absent.
inline json& fixture_object(json& doc, const std::string& id) {
  std::function<json*(json&)> find = [&](json& list) -> json* {
    for (json& o : list) {
      if (o.value("id", "") == id) return &o;
      if (o.contains("children"))
        if (json* f = find(o["children"])) return f;
    }
    return nullptr;
  };
  json* found = find(doc["objects"]);
  if (!found) throw std::runtime_error("the fixture has no object " + id);
  return *found;
}

inline json& fixture_component(json& doc, const std::string& id, const std::string& type) {
  for (json& c : fixture_object(doc, id)["components"])
    if (c["type"] == type) return c;
  throw std::runtime_error("fixture object " + id + " has no " + type);
}

class RouteScene : public ::testing::Test {
 protected:
  static constexpr double kStep = 0.25;  // a frame whose multiples add up exactly

  void SetUp() override {
    select(1, 1);
    fresh_fixture();
  }
  void TearDown() override { h.world.clear_scene_objects(); }

  void select(int mode, int level, int car = 1) {
    selection(h.world).mode = mode;
    selection(h.world).level_no = level;
    selection(h.world).car_number = car;
  }

  void fresh_fixture() { doc = parse_json_file(route_fixture("route.json")); }
  // Appends the objects of another fixture file to the scene.
  void add(const std::string& fixture_file) {
    const json extra = parse_json_file(route_fixture(fixture_file));
    for (const json& o : extra["objects"]) doc["objects"].push_back(o);
  }
  json& registry_field(const std::string& field) { return fixture_component(doc, "bus", "PlayerCollisionControl")[field]; }

  // Loads the scene as build index 1 and runs its first frame, where every start runs.
  void open(double dt = kStep) {
    const auto file = h.dir() / "route.json";
    std::ofstream(file) << doc.dump();
    h.load({route_fixture("menu_stub.json"), file}, 1);
    h.frames(1, dt);
  }

  // The vehicle entered the trigger volume of `marker` / hit the collider of `what`, as the
  // physics step (or the console) reports it.
  void enter(const std::string& marker) { h.physics.report_trigger(collider(marker), bus_collider()); }
  void leave(const std::string& marker) { h.physics.report_trigger_exit(collider(marker), bus_collider()); }
  void hit(const std::string& what) { h.physics.report_collision(collider(what), bus_collider()); }

  Collider& collider(const std::string& path) {
    auto* c = h.at(path).get_component<Collider>();
    if (!c) throw std::runtime_error(path + " has no collider");
    if (!c->is_live()) throw std::runtime_error(path + ": its collider is not active");
    return *c;
  }
  Collider& bus_collider() { return *bus().get_component<BoxCollider>(); }

  void step(int frames = 1) { h.frames(frames, kStep); }
  // Runs frames of `dt` until `seconds` of game time have passed since `from`.
  void run_until(double from, double seconds, double dt = kStep) {
    while (h.world.time().time + 1e-9 < from + seconds) h.frames(1, dt);
  }
  double now() const { return h.world.time().time; }

  GamePlay& game() { return require_instance<GamePlay>(h.world); }
  PlayerCollisionControl& registry() { return require_instance<PlayerCollisionControl>(h.world); }
  Object& bus() { return h.at("/Bus"); }
  Rigidbody& body() { return *bus().get_component<Rigidbody>(); }
  VehicleController& vehicle() { return *bus().get_component<VehicleController>(); }
  Camera& chase_view() { return chase_view_camera(h.world); }
  int hits_left() { return require_instance<LevelTimer>(h.world).hit_counter; }
  bool shown(const std::string& path) { return h.at(path).active_self(); }
  std::string state(const std::string& path) { return h.at(path).get_component<Animator>()->state(); }
  int plays(const std::string& path) { return h.at(path).get_component<AudioSource>()->play_count(); }
  int coins() { return h.store().get_int("coins"); }

  Harness h;
  json doc;
};

}  // namespace br::testing
