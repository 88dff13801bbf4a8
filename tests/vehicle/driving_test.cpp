// Driving the bus: throttle and the speed cap, engine off and holding, release, drag, the
// wheel radius, steering direction and which input source drives.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/vehicle/bus_world.h"

namespace br::testing {
namespace {

// Steps a simulated bus through time and checks its position, speed and heading against physical
// bounds. The fixture silences the log echo and settles its own bus on its springs before a test
// begins. Tests that compare several set-ups build a new BusWorld per case, so no speed or setting
// carries over from one to the next. The usual order is to configure, settle, apply input, run for
// some seconds and then measure.
class Driving : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::set_echo(false);
    bus.settle();
  }
  BusWorld bus;
};

TEST_F(Driving, ThrottleMovesTheBusForwardAndTheMaxSpeedCapsIt) {
  for (float cap : {25.0f, 50.0f}) {
    SCOPED_TRACE(cap);
    BusWorld w;
    w.vehicle.set_max_speed(cap);
    w.settle();
    w.vehicle.set_throttle(1);
    float fastest = 0;
    // Frames are stepped by hand for 15 simulated seconds so that speed is sampled after every
    // frame. Reading it only at the end would miss a brief overshoot of the cap.
    for (int i = 0; i < 60 * 15; ++i) {
      w.world.frame(1.0 / 60);
      // Velocity is in metres per second and the cap in km/h, hence the factor 3.6: a cap of 25 is
      // about 6.9 m/s.
      fastest = std::max(fastest, w.body.velocity().length() * 3.6f);
    }
    EXPECT_GT(w.bus.position().z, 30) << "drives forward (+z)";
    EXPECT_NEAR(w.bus.position().x, 0, 1.0) << "and straight";
    EXPECT_GT(w.vehicle.speed_kmh(), cap - 1) << "reaches the cap";
    EXPECT_LE(fastest, cap + 0.05f) << "and never passes it";
  }
}

TEST_F(Driving, AStoppedEngineOrAHeldBodyDoesNotMove) {
  struct Case {
    const char* what;
    bool engine;
    bool held;
  };
  for (Case c : {Case{"engine off", false, false}, Case{"held", true, true}}) {
    SCOPED_TRACE(c.what);
    BusWorld w;
    w.settle();
    if (!c.engine) w.vehicle.stop_engine();
    // In the engine case this leaves the body dynamic, so only the stopped engine can keep the bus
    // in place.
    w.body.set_kinematic(c.held);
    const Vec3 start = w.bus.position();
    w.vehicle.set_throttle(1);
    w.run(3);
    // Settling on the springs may shift it a few centimetres; a driven bus goes metres.
    EXPECT_LT(distance(w.bus.position(), start), 0.2f);
    EXPECT_NEAR(w.vehicle.speed_kmh(), 0, 0.5);
  }
}

TEST_F(Driving, ReleasingAHeldBusLetsItDriveOnFromWhereItStands) {
  bus.body.set_kinematic(true);
  bus.run(0.2);
  // Keeping the settled height means the release starts neither with a drop nor with wheels in the
  // ground.
  const Vec3 moved{40, bus.bus.position().y, -15};
  bus.bus.set_position(moved);
  bus.vehicle.set_throttle(1);
  bus.run(1);
  EXPECT_EQ(bus.bus.position(), moved) << "held: follows its transform, ignores the throttle";
  bus.body.set_kinematic(false);
  bus.run(0.1);
  EXPECT_NEAR(distance(bus.bus.position(), moved), 0, 0.3) << "no jump on release";
  bus.run(3);
  EXPECT_GT(bus.bus.position().z, moved.z + 5);
  EXPECT_NEAR(bus.bus.position().x, moved.x, 1.0);
}

TEST_F(Driving, HigherDragCoastsDownFaster) {
  // Returns the share of speed left after 2 s without throttle, so 1 means no loss.
  auto coast = [](float drag) {
    BusWorld w;
    w.settle();
    w.vehicle.set_throttle(1);
    w.run(4);
    w.vehicle.set_throttle(0);
    // Drag is set only after the run-up, so all three runs begin to coast from the same speed.
    w.body.set_drag(drag);
    const float before = w.vehicle.speed_kmh();
    w.run(2);
    return w.vehicle.speed_kmh() / before;
  };
  const float none = coast(0), some = coast(0.2f), much = coast(1.0f);
  EXPECT_GT(none, 0.95f) << "free wheels barely slow";
  EXPECT_LT(some, none);
  EXPECT_LT(much, some);
  // Two seconds are 100 steps of 0.02 s, and 0.98 to the power of 100 leaves about 0.13 of the
  // speed.
  EXPECT_NEAR(much, std::pow(0.98f, 100), 0.05) << "drag 1 keeps 98% per step";
}

// Off the throttle the engine's drag and the tyres slow the bus; a stopped engine leaves only
// the tyres. Full brakes stop it from 50 km/h over a bus's distance, not at once.
TEST_F(Driving, OffTheThrottleItSlowsAndTheBrakesStopItOverABelievableDistance) {
  auto coast = [](bool engine) {
    BusWorld w;
    w.vehicle.engine_braking = 3000;
    w.vehicle.rolling_resistance = 0.015f;
    w.settle();
    w.vehicle.set_throttle(1);
    w.run(4);
    w.vehicle.set_throttle(0);
    // The engine stops only now because the run-up needs it; both runs therefore start coasting at
    // equal speed.
    if (!engine) w.vehicle.stop_engine();
    const float before = w.vehicle.speed_kmh();
    w.run(2);
    return w.vehicle.speed_kmh() / before;
  };
  const float engine_on = coast(true), engine_off = coast(false);
  EXPECT_LT(engine_on, 0.85f) << "engine braking and rolling resistance slow it";
  EXPECT_GT(engine_on, 0.3f) << "but it rolls on";
  EXPECT_GT(engine_off, engine_on) << "a stopped engine does not brake";
  EXPECT_LT(engine_off, 0.99f) << "the tyres still do";

  BusWorld w;
  w.vehicle.set_max_speed(50);
  w.settle();
  w.vehicle.set_throttle(1);
  w.run(12);
  // The distance bounds below hold only for a start near 50 km/h, so a slower bus ends the test
  // here.
  ASSERT_GT(w.vehicle.speed_kmh(), 49);
  const float from = w.bus.position().z;
  w.vehicle.set_input(0, 0, 1);
  w.run(6);
  EXPECT_NEAR(w.vehicle.speed_kmh(), 0, 0.5) << "stopped";
  // From 13.9 m/s, 8 m would take a mean deceleration of about 12 m/s² and 30 m about 3.2 m/s².
  EXPECT_GT(w.bus.position().z - from, 8) << "over some metres";
  EXPECT_LT(w.bus.position().z - from, 30) << "within a bus's stopping distance";
}

TEST_F(Driving, BiggerWheelsRaiseTheBusAtOnce) {
  const float low = bus.bus.position().y;
  bus.world.for_each<WheelCollider>([](WheelCollider& w) { w.set_radius(0.8f); });
  bus.settle();
  // An axle sits one radius above the road, so the body rises by what the radius gains: 0.3 m for
  // 0.5 m wheels grown to 0.8 m.
  EXPECT_NEAR(bus.bus.position().y - low, 0.3f, 0.03f);
}

TEST_F(Driving, SteeringRightTurnsTowardPlusX) {
  // The arguments are steering, throttle and brake, with positive steering to the right.
  bus.vehicle.set_input(1, 0.5f, 0);
  bus.run(3);
  EXPECT_GT(bus.bus.forward().x, 0.3f);
  EXPECT_GT(bus.bus.position().x, 1.0f);
}

TEST_F(Driving, TheKeyboardDrivesWhileItsKeysAreDownThenHeldInputIsBack) {
  bus.vehicle.set_input(0, 0, 1);  // code holds the brake
  bus.world.input().throttle = 1;  // the player holds the accelerator
  bus.run(2);
  EXPECT_GT(bus.vehicle.speed_kmh(), 10) << "keys down: the keyboard wins";
  // Zero throttle counts as no key down, and the brake set by code must have survived the override
  // to apply again.
  bus.world.input().throttle = 0;
  bus.run(3);
  EXPECT_NEAR(bus.vehicle.speed_kmh(), 0, 0.5) << "keys up: the held brake applies again";
}

TEST_F(Driving, TheBusIsRebuiltAfterReactivation) {
  bus.bus.set_active(false);
  // Checked before any frame runs: deactivation itself takes the vehicle apart.
  EXPECT_FALSE(bus.vehicle.built());
  bus.run(0.5);
  bus.bus.set_active(true);
  bus.settle();
  ASSERT_TRUE(bus.vehicle.built());
  bus.vehicle.set_throttle(1);
  bus.run(2);
  EXPECT_GT(bus.bus.position().z, 3);
}

}  // namespace
}  // namespace br::testing
