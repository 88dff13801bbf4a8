// Physics benchmarks: one frame of a level-sized world (the bus, 500 static boxes, 50 trigger
// volumes, 30 barriers) and the autopilot driving a 2 km route, per simulated second.
// Depends on engine/physics and vehicle/; Google Benchmark.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "vehicle/autopilot.h"
#include "vehicle/vehicle_controller.h"

namespace br {
namespace {

constexpr float kSide = 500;  // the route: a square of 4 x 500 m = 2 km

struct Marker : Script {
  int entries = 0;
  void on_trigger_enter(Collider&) override { ++entries; }
};

struct Level {
  World world;
  PhysicsWorld physics{world};
  Object* bus = nullptr;
  VehicleController* vehicle = nullptr;

  Level() {
    Log::set_echo(false);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> along(20, kSide - 20), size(3, 15);
    auto box = [&](const char* name, Vec3 at, Vec3 extent, bool trigger) -> Object& {
      Object& o = world.create(name);
      o.set_position(at);
      auto& c = o.add_component<BoxCollider>();
      c.set_size(extent);
      c.set_trigger(trigger);
      return o;
    };
    box("Ground", {kSide / 2, -0.5f, kSide / 2}, {kSide + 400, 1, kSide + 400}, false);
    // A point beside side `s` of the square, `off` metres out from the road.
    auto beside = [&](int s, float t, float off) -> Vec3 {
      switch (s % 4) {
        case 0: return {-off, 0, t};
        case 1: return {t, 0, kSide + off};
        case 2: return {kSide + off, 0, kSide - t};
        default: return {kSide - t, 0, -off};
      }
    };
    // Buildings anywhere at least 20 m clear of the road.
    std::uniform_real_distribution<float> anywhere(-150, kSide + 150);
    auto off_road = [](float x, float z) {
      const bool inside = x > 0 && x < kSide && z > 0 && z < kSide;
      if (inside) return std::min(std::min(x, kSide - x), std::min(z, kSide - z));
      const float dx = std::max({0.0f, -x, x - kSide}), dz = std::max({0.0f, -z, z - kSide});
      return std::hypot(dx, dz);
    };
    for (int placed = 0; placed < 500;) {
      const float x = anywhere(rng), z = anywhere(rng);
      if (off_road(x, z) < 20 + 7.5f) continue;
      const float h = size(rng);
      box("Building", {x, h / 2, z}, {size(rng), h, size(rng)}, false);
      ++placed;
    }
    for (int i = 0; i < 50; ++i) {
      Object& m = box("Marker", beside(i, kSide * (static_cast<float>(i / 4) + 0.5f) / 13, 0) + Vec3{0, 1.5f, 0},
                      {8, 3, 4}, true);
      m.set_tag("Stop");
      m.add_component<Marker>();
    }
    for (int i = 0; i < 30; ++i) box("Barrier", beside(i, along(rng), 12) + Vec3{0, 0.6f, 0}, {1, 1.2f, 4}, false);

    Object& b = world.create("Bus");
    b.set_tag("Player");
    b.set_position({0, 0.8f, 2});
    b.add_component<Rigidbody>().set_mass(2000);
    auto& hull = b.add_component<BoxCollider>();
    hull.set_size({2.4f, 1.6f, 8});
    hull.set_center({0, 1.0f, 0});
    for (float x : {-1.1f, 1.1f})
      for (float z : {-2.8f, 2.8f}) {
        Object& w = world.create("Wheel", &b);
        w.set_local_position({x, 0, z});
        w.add_component<WheelCollider>();
      }
    vehicle = &b.add_component<VehicleController>();
    vehicle->start_engine();
    vehicle->set_max_speed(60);
    bus = &b;
    for (int i = 0; i < 90; ++i) world.frame(PhysicsWorld::kStep);  // settle
  }
};

// One frame of 0.02 s: exactly one physics step, with the bus driving round in circles.
void BM_LevelPhysicsFrame(benchmark::State& state) {
  Level level;
  level.vehicle->set_input(0.6f, 0.25f, 0);
  for (int i = 0; i < 150; ++i) level.world.frame(PhysicsWorld::kStep);
  for (auto _ : state) level.world.frame(PhysicsWorld::kStep);
  state.counters["objects"] = static_cast<double>(level.physics.collision_objects());
}
BENCHMARK(BM_LevelPhysicsFrame)->Unit(benchmark::kMicrosecond);

// The autopilot drives the 2 km square in 60 Hz frames. `wall_per_sim_s` is the real time one
// simulated second costs.
void BM_AutopilotRoute(benchmark::State& state) {
  double simulated = 0;
  int finished = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto level = std::make_unique<Level>();
    auto& pilot = level->bus->add_component<Autopilot>();
    pilot.cruise_speed = 60;
    pilot.set_route({{0, 0, kSide}, {kSide, 0, kSide}, {kSide, 0, 0}, {0, 0, 0}});
    state.ResumeTiming();
    int frames = 0;
    while (!pilot.finished() && frames < 60 * 600) {
      level->world.frame(1.0 / 60);
      ++frames;
    }
    simulated += frames / 60.0;
    finished += pilot.finished() ? 1 : 0;
    state.PauseTiming();
    level.reset();
    state.ResumeTiming();
  }
  state.counters["sim_s"] = benchmark::Counter(simulated, benchmark::Counter::kAvgIterations);
  state.counters["wall_per_sim_s"] =
      benchmark::Counter(simulated, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["finished"] = benchmark::Counter(finished, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AutopilotRoute)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace br

BENCHMARK_MAIN();
