// The physics stage steps in whole 0.02 s steps of game time, whatever the frame rate.
#include "tests/physics/physics_fixture.h"

namespace br::testing {
namespace {

using FixedStep = PhysicsTest;

TEST_F(FixedStep, StepsFollowGameTimeAtAnyFrameRate) {
  struct Case {
    double frame;
    int frames;
    float scale;
    std::uint64_t steps;
  };
  for (Case c : {Case{1.0 / 60, 60, 1, 50}, Case{1.0 / 30, 30, 1, 50}, Case{0.1, 10, 1, 50},
                 Case{1.0 / 60, 60, 0.5f, 25}, Case{1.0 / 60, 60, 0, 0}}) {
    World w;
    PhysicsWorld p(w);
    w.time().scale = c.scale;
    for (int i = 0; i < c.frames; ++i) w.frame(c.frame);
    // Float frame times may leave the last step for the next frame.
    EXPECT_NEAR(static_cast<double>(p.steps()), static_cast<double>(c.steps), 1.0)
        << "frame " << c.frame << " scale " << c.scale;
  }
}

TEST_F(FixedStep, ALongFrameIsSimulatedInFullUpToTheClockCap) {
  world.frame(1.0 / 3);
  EXPECT_EQ(physics.steps(), 16u);
  world.frame(5.0);  // the clock caps the frame at 1/3 s
  EXPECT_LE(physics.steps(), 16u + PhysicsWorld::kMaxStepsPerFrame);
}

TEST_F(FixedStep, FallingFollowsGravityAndWritesThePoseBack) {
  Object& ball = box("Ball", {0, 100, 0}, {1, 1, 1});
  body(ball);
  run(1.0);
  // Semi-implicit Euler over 50 steps: y = 100 - g dt^2 n(n+1)/2.
  const double expected = 100 - 9.81 * 0.02 * 0.02 * 50 * 51 / 2;
  EXPECT_NEAR(ball.position().y, expected, 0.05);
  EXPECT_NEAR(ball.get_component<Rigidbody>()->velocity().y, -9.81, 0.05);
}

}  // namespace
}  // namespace br::testing
