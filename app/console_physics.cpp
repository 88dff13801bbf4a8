// `trigger` and `collide` go through the physics world's own delivery, so the scripts hear
// exactly what a real contact would tell them. The player vehicle is the scene's active
// vehicle controller.
#include "app/console_physics.h"

#include "app/console.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "vehicle/vehicle_controller.h"

namespace br {
namespace {

json vec(Vec3 v) { return json::array({v.x, v.y, v.z}); }

VehicleController& player_vehicle(Runtime& rt) {
  auto* v = rt.world().find_first<VehicleController>();
  if (!v) throw std::runtime_error("the scene has no active player vehicle");
  return *v;
}

Collider& vehicle_collider(Runtime& rt) {
  Object& bus = player_vehicle(rt).object();
  for (auto* c : bus.get_components<Collider>())
    if (c->has_shape() && !c->is_trigger()) return *c;
  std::function<Collider*(const Object&)> walk = [&](const Object& o) -> Collider* {
    for (auto* c : o.get_components<Collider>())
      if (c->has_shape() && !c->is_trigger() && c->is_live()) return c;
    for (const auto& ch : o.children())
      if (auto* c = walk(*ch)) return c;
    return nullptr;
  };
  if (auto* c = walk(bus)) return *c;
  throw std::runtime_error("the player vehicle has no collider");
}

Collider& collider_of(Object& o) {
  for (auto* c : o.get_components<Collider>())
    if (c->has_shape()) return *c;
  throw std::runtime_error(o.path() + " has no collider");
}

PhysicsWorld& physics(Runtime& rt) {
  auto* p = PhysicsWorld::of(&rt.world());
  if (!p) throw std::runtime_error("no physics world");
  return *p;
}

double parse_axis(const std::string& s, const char* what) {
  std::size_t used = 0;
  double v = 0;
  try {
    v = std::stod(s, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != s.size() || !(v >= -1 && v <= 1)) throw std::runtime_error(std::string(what) + ": expected a number from -1 to 1, got '" + s + "'");
  return v;
}

}  // namespace

void add_physics_commands(Console& console, Runtime& rt) {
  console.add_command("markers", "markers [TAG]", [&rt](const auto& a, const auto&) {
    json list = json::array();
    rt.world().for_each<Collider>([&](Collider& c) {
      if (!c.is_live() || !c.is_trigger() || !c.has_shape()) return;
      const Object& o = c.object();
      if (o.tag() == "Untagged" || (!a.empty() && o.tag() != a[0])) return;
      list.push_back({{"path", o.path()}, {"tag", o.tag()}, {"position", vec(o.position())}});
    });
    json out = {{"ok", true}, {"markers", list}};
    return out;
  });
  console.add_command("trigger", "trigger TARGET", [&rt, &console](const auto& a, const auto&) {
    if (a.size() != 1) throw std::runtime_error("usage: trigger TARGET");
    Collider& marker = collider_of(console.resolve_object(a[0]));
    if (!marker.is_live()) throw std::runtime_error(marker.object().path() + ": its collider is not active");
    physics(rt).report_trigger(marker, vehicle_collider(rt));
    json out = {{"ok", true}, {"path", marker.object().path()}, {"tag", marker.object().tag()}};
    return out;
  });
  console.add_command("collide", "collide TARGET", [&rt, &console](const auto& a, const auto&) {
    if (a.size() != 1) throw std::runtime_error("usage: collide TARGET");
    Collider& hit = collider_of(console.resolve_object(a[0]));
    if (!hit.is_live()) throw std::runtime_error(hit.object().path() + ": its collider is not active");
    physics(rt).report_collision(hit, vehicle_collider(rt));
    json out = {{"ok", true}, {"path", hit.object().path()}, {"tag", hit.object().tag()}};
    return out;
  });
  console.add_command("drive", "drive THROTTLE STEER", [&rt](const auto& a, const auto&) {
    if (a.size() != 2) throw std::runtime_error("usage: drive THROTTLE STEER");
    float throttle = static_cast<float>(parse_axis(a[0], "THROTTLE"));
    float steer = static_cast<float>(parse_axis(a[1], "STEER"));
    VehicleController& v = player_vehicle(rt);
    v.set_input(throttle, steer, 0);
    json out = {{"ok", true}, {"throttle", throttle}, {"steer", steer}, {"speedKmh", v.speed_kmh()}};
    return out;
  });
}

}  // namespace br
