// Rigid bodies: drag, holding (kinematic) and releasing, moving by script, field side effects.
#include "engine/scene/registry.h"
#include "tests/physics/physics_fixture.h"

namespace br::testing {
namespace {

// Checks that the simulated body and its object's transform stay in agreement: a free body moves
// the object, while a held or moved object places the body. Tests change the body or transform
// between runs, and the following frames carry the change into the simulation. The last test
// builds its own world, because the shared fixture creates the physics stage before any object
// exists.
class Rigidbodies : public PhysicsTest {
 protected:
  // A body floating free (no gravity), pushed along x.
  Rigidbody& drifting(float drag, float speed) {
    ++drifters_;
    // Drifters start 5 apart in z and are 1 wide, so several can fly along x in one test without
    // touching.
    Object& o = box("Drifter" + std::to_string(drifters_), {0, 0, static_cast<float>(drifters_) * 5}, {1, 1, 1});
    Rigidbody& rb = body(o);
    rb.set_use_gravity(false);
    rb.set_drag(drag);
    rb.set_velocity({speed, 0, 0});
    return rb;
  }
  int drifters_ = 0;
};

TEST_F(Rigidbodies, DragTakesItsFractionOfVelocityEveryStep) {
  struct Case {
    float drag;
    float after_one_second;  // of 10 m/s
  };
  // Each 0.02 s step scales velocity by 1 - drag * 0.02: drag 2 gives 0.96 per step, about 1.3 m/s
  // after 50. Drag 50 gives exactly 0, and 80 would give -0.6, so the factor must stop at 0 or the
  // body would reverse.
  const Case cases[] = {{0, 10}, {0.5f, 10 * std::pow(0.99f, 50)}, {2, 10 * std::pow(0.96f, 50)}, {50, 0}, {80, 0}};
  std::vector<Rigidbody*> bodies;
  for (const auto& c : cases) bodies.push_back(&drifting(c.drag, 10));
  run(1.0);
  for (std::size_t i = 0; i < bodies.size(); ++i)
    EXPECT_NEAR(bodies[i]->velocity().x, cases[i].after_one_second, 0.01) << "drag " << cases[i].drag;
}

TEST_F(Rigidbodies, AHeldBodyStandsStillFollowsItsTransformAndFallsFromThereWhenReleased) {
  Object& crate = box("Crate", {0, 10, 0}, {1, 1, 1});
  Rigidbody& rb = body(crate);
  rb.set_kinematic(true);
  run(0.5);
  EXPECT_FLOAT_EQ(crate.position().y, 10) << "gravity does not move a held body";

  crate.set_position({3, 20, 0});
  run(0.1);
  EXPECT_FLOAT_EQ(crate.position().y, 20) << "a held body goes where its transform is put";

  rb.set_kinematic(false);
  world.frame(PhysicsWorld::kStep);
  EXPECT_NEAR(crate.position().x, 3, 1e-4);
  EXPECT_NEAR(crate.position().y, 20, 0.01) << "released where it stands";
  EXPECT_NEAR(rb.velocity().y, -9.81 * 0.02, 1e-3) << "from rest: one step of gravity";
  run(1.0);
  EXPECT_LT(crate.position().y, 16);
}

TEST_F(Rigidbodies, HoldingAMovingBodyStopsIt) {
  Rigidbody& rb = drifting(0, 10);
  Object& o = rb.object();
  run(0.2);
  rb.set_kinematic(true);
  run(0.02);
  const float x = o.position().x;
  // At its old speed the body would cover 5 units in this time.
  run(0.5);
  EXPECT_FLOAT_EQ(o.position().x, x);
  rb.set_kinematic(false);
  run(0.5);
  EXPECT_NEAR(o.position().x, x, 1e-3) << "released at rest, not with its old speed";
}

TEST_F(Rigidbodies, MovingADynamicBodysObjectTeleportsIt) {
  Rigidbody& rb = drifting(0, 1);
  run(0.2);
  rb.object().set_position({50, 0, 0});
  run(1.0);
  EXPECT_NEAR(rb.object().position().x, 51, 0.05) << "carries on from the new place with its speed";
}

TEST_F(Rigidbodies, HoldingThroughTheRegistryHoldsTheBody) {
  Object& crate = box("Crate", {0, 10, 0}, {1, 1, 1});
  Rigidbody& rb = body(crate);
  const TypeInfo* type = Registry::get().find("Rigidbody");
  ASSERT_NE(type, nullptr);
  // Setting the field must reach the simulated body too; otherwise the crate would drop about 1.3
  // units in the half second.
  type->field("is_kinematic")->set(rb, true, ValueContext{});
  run(0.5);
  EXPECT_FLOAT_EQ(crate.position().y, 10) << "set through the registry, the body is held";
}

TEST(PhysicsLateStart, APhysicsWorldMadeAfterTheSceneTakesInWhatIsLive) {
  Log::set_echo(false);
  World world;
  Object& ground = world.create("Ground");
  ground.add_component<BoxCollider>().set_size({20, 1, 20});
  Object& crate = world.create("Crate");
  crate.set_position({0, 3, 0});
  crate.add_component<BoxCollider>();
  crate.add_component<Rigidbody>();
  // This frame runs with no physics stage, so the objects are already live when it is created.
  world.frame(0.02);
  PhysicsWorld physics(world);
  for (int i = 0; i < 150; ++i) world.frame(PhysicsWorld::kStep);
  EXPECT_NEAR(crate.position().y, 1.0, 0.05) << "fell and came to rest on the ground";
}

}  // namespace
}  // namespace br::testing
