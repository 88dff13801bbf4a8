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

// Adds four commands to the console's table; each handler keeps a reference to the runtime, so the
// runtime must outlive the console. The vehicle, its collider and the physics world are looked up
// anew on each call, so nothing found in one scene is held into the next. A lookup that finds
// nothing throws std::runtime_error with the text for the error reply, before any contact is
// reported.
json vec(Vec3 v) { return json::array({v.x, v.y, v.z}); }

VehicleController& player_vehicle(Runtime& rt) {
  auto* v = rt.world().find_first<VehicleController>();
  if (!v) throw std::runtime_error("the scene has no active player vehicle");
  return *v;
}

Collider& vehicle_collider(Runtime& rt) {
  if (Collider* c = player_vehicle(rt).body_collider()) return *c;
  throw std::runtime_error("the player vehicle has no collider");
}

// Colliders without a shape are passed over, so an object holding a shapeless one and then a
// shaped one yields the second. Whether it is live is left to the callers.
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

}  // namespace

void add_physics_commands(Console& console, Runtime& rt) {
  console.add_command("markers [TAG]", {0, 1}, [&rt](const Console::Args& a) {
    json list = json::array();
    rt.world().for_each<Collider>([&](Collider& c) {
      if (!c.is_live() || !c.is_trigger() || !c.has_shape()) return;
      const Object& o = c.object();
      // Untagged objects drop out before the tag is compared, so `markers Untagged` lists nothing.
      if (o.tag() == "Untagged" || (!a.empty() && o.tag() != a[0])) return;
      list.push_back({{"path", o.path()}, {"tag", o.tag()}, {"position", vec(o.position())}});
    });
    json out = {{"ok", true}, {"markers", list}};
    return out;
  });
  console.add_command("trigger TARGET", {1, 1}, [&rt, &console](const Console::Args& a) {
    Collider& marker = collider_of(console.resolve_object(a[0]));
    if (!marker.is_live()) throw std::runtime_error(marker.object().path() + ": its collider is not active");
    // The marker goes first and the vehicle second. Both lookups throw before the call when they
    // fail, so no script hears half a contact.
    physics(rt).report_trigger(marker, vehicle_collider(rt));
    json out = {{"ok", true}, {"path", marker.object().path()}, {"tag", marker.object().tag()}};
    return out;
  });
  console.add_command("collide TARGET", {1, 1}, [&rt, &console](const Console::Args& a) {
    Collider& hit = collider_of(console.resolve_object(a[0]));
    if (!hit.is_live()) throw std::runtime_error(hit.object().path() + ": its collider is not active");
    physics(rt).report_collision(hit, vehicle_collider(rt));
    json out = {{"ok", true}, {"path", hit.object().path()}, {"tag", hit.object().tag()}};
    return out;
  });
  console.add_command("drive THROTTLE STEER", {2, 2}, [&rt](const Console::Args& a) {
    // Both words are parsed before the vehicle is sought: `drive 2 0` reports THROTTLE's range
    // even in a scene without a vehicle.
    const auto throttle = static_cast<float>(Console::number(a[0], "THROTTLE", console_limits::axis));
    const auto steer = static_cast<float>(Console::number(a[1], "STEER", console_limits::axis));
    VehicleController& v = player_vehicle(rt);
    v.set_input(throttle, steer, 0);
    // No frame runs between setting the input and reading the speed; run frames first to see what
    // the input does.
    json out = {{"ok", true}, {"throttle", throttle}, {"steer", steer}, {"speedKmh", v.speed_kmh()}};
    return out;
  });
}

}  // namespace br
