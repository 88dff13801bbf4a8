// The autopilot on a closed square: follows the corners, keeps to its speed, stops at the
// end; and waits while the bus is held or its engine is off.
#include "vehicle/autopilot.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/vehicle/bus_world.h"

namespace br::testing {
namespace {

// Runs the autopilot in a simulated world and judges it by where the bus goes and how fast. The
// fixture hands over the route, then settles the bus, so the pilot already has its waypoints
// during those first 1.5 seconds. The waiting test uses no fixture: each case builds its own
// BusWorld, so one case's state can't leak into the next.
class AutopilotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::set_echo(false);
    pilot.set_route(square);
    pilot.cruise_speed = 40;
    bus.settle();
  }
  // 60 m sides, right turns, back to the start.
  std::vector<Vec3> square{{0, 0, 60}, {60, 0, 60}, {60, 0, 0}, {0, 0, 0}};
  BusWorld bus;
  // Must stay below `bus`: members initialise in declaration order, and this one adds a component
  // to an object inside it.
  Autopilot& pilot = bus.bus.add_component<Autopilot>();
};

TEST_F(AutopilotTest, DrivesAClosedSquareAndStopsAtTheEnd) {
  std::vector<float> closest(square.size(), 1e9f);
  float fastest = 0;
  double finished_at = -1;
  // Gives up after 5400 frames, 90 simulated seconds. Finishing on the very first frame would give
  // 0, so -1 can only mean never.
  for (int i = 0; i < 60 * 90 && finished_at < 0; ++i) {
    bus.world.frame(1.0 / 60);
    for (std::size_t k = 0; k < square.size(); ++k) {
      Vec3 d = bus.bus.position() - square[k];
      closest[k] = std::min(closest[k], std::hypot(d.x, d.z));
    }
    fastest = std::max(fastest, bus.vehicle.speed_kmh());
    if (pilot.finished()) finished_at = i / 60.0;
  }
  ASSERT_GE(finished_at, 0) << "never finished; next waypoint " << pilot.next_waypoint();
  for (std::size_t k = 0; k < square.size(); ++k) EXPECT_LT(closest[k], pilot.arrive_radius * 2.5f) << "corner " << k;
  EXPECT_LE(fastest, pilot.cruise_speed + 0.5f);
  EXPECT_GT(fastest, pilot.cruise_speed * 0.6f) << "drives the straights near its cruise speed";
  bus.run(8);
  EXPECT_NEAR(bus.vehicle.speed_kmh(), 0, 0.5) << "brakes to a stop";
  Vec3 end = bus.bus.position();
  EXPECT_LT(std::hypot(end.x, end.z), 12) << "near the last waypoint";
  // up().y is the cosine of the tilt, so 0.05 allows a lean of about 18 degrees.
  EXPECT_LT(std::fabs(bus.bus.rotation().up().y - 1), 0.05) << "on its wheels";
}

TEST(AutopilotWaiting, WaitsWithoutInputWhileHeldOrWithTheEngineOff) {
  Log::set_echo(false);
  struct Case {
    const char* what;
    void (*stop)(BusWorld&, bool);
  };
  const Case cases[] = {
      {"held", [](BusWorld& b, bool on) { b.body.set_kinematic(on); }},
      {"engine off", [](BusWorld& b, bool on) { on ? b.vehicle.stop_engine() : b.vehicle.start_engine(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BusWorld bus;
    auto& pilot = bus.bus.add_component<Autopilot>();
    pilot.set_route({{0, 0, 60}, {60, 0, 60}});
    // Stopped before settling, because the route is set and BusWorld has started the engine:
    // otherwise the bus could drive off before `start` is taken.
    c.stop(bus, true);
    bus.settle();
    const Vec3 start = bus.bus.position();
    bus.run(2);
    EXPECT_EQ(bus.vehicle.throttle(), 0);
    EXPECT_LT(distance(bus.bus.position(), start), 0.2f);
    EXPECT_EQ(pilot.next_waypoint(), 0);
    c.stop(bus, false);
    bus.run(3);
    EXPECT_GT(distance(bus.bus.position(), start), 3) << "drives on once free";
  }
}

}  // namespace
}  // namespace br::testing
