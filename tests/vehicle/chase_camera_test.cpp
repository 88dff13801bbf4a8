// The chase camera: the view cycle, its listeners and where the rig stands.
#include "vehicle/chase_camera.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace br::testing {
namespace {

class ChaseCameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::set_echo(false);
    cam.target = &bus;
    cam.add_view_listener([this](CameraView v) { landed.push_back(v); });
  }
  World world;
  Object& bus = world.create("Bus");
  Object& rig = world.create("Rig");
  ChaseCamera& cam = rig.add_component<ChaseCamera>();
  std::vector<CameraView> landed;
};

TEST_F(ChaseCameraTest, CyclingVisitsEachSwitchedOnViewInOrderAndTellsEachLanding) {
  using V = CameraView;
  cam.set_view_enabled(V::wheel, false);
  cam.set_view_enabled(V::cinematic, false);
  for (int i = 0; i < 5; ++i) cam.next_view();
  EXPECT_EQ(landed, (std::vector<V>{V::in_cab, V::fixed, V::top, V::third_person, V::in_cab}));
}

TEST_F(ChaseCameraTest, WithOnlyOneViewOnCyclingStaysAndTellsNobody) {
  for (int v = 1; v < kCameraViewCount; ++v) cam.set_view_enabled(static_cast<CameraView>(v), false);
  cam.next_view();
  EXPECT_EQ(cam.view(), CameraView::third_person);
  EXPECT_TRUE(landed.empty());
}

TEST_F(ChaseCameraTest, TheNextViewKeyCyclesOncePerPress) {
  world.input().next_view = true;
  world.frame(1.0 / 60);
  world.frame(1.0 / 60);  // the press lasts one frame
  EXPECT_EQ(landed, (std::vector<CameraView>{CameraView::in_cab}));
}

TEST_F(ChaseCameraTest, ThirdPersonStandsBehindAndAboveTheBusLookingAtIt) {
  bus.set_position({10, 0, 5});
  bus.set_rotation(Quat::euler({0, 90, 0}));  // facing +x
  cam.set_distance(8);
  cam.height = 3;
  world.frame(1.0 / 60);
  EXPECT_NEAR(rig.position().x, 2, 1e-3);
  EXPECT_NEAR(rig.position().y, 3, 1e-3);
  EXPECT_NEAR(rig.position().z, 5, 1e-3);
  EXPECT_GT(rig.forward().x, 0.9f) << "looks along the bus toward it";

  bus.set_position({30, 0, 5});
  for (int i = 0; i < 120; ++i) world.frame(1.0 / 60);
  EXPECT_NEAR(rig.position().x, 22, 0.05) << "follows the bus, easing in";
}

// A wall between the bus and the camera's spot: the camera stands in front of it, on its
// line of sight, and goes back out once the wall is gone. A moving body never pulls it in.
TEST_F(ChaseCameraTest, ThirdPersonPullsInFrontOfAWallBehindTheBus) {
  PhysicsWorld physics{world};
  Object& wall = world.create("Wall");
  wall.set_position({0, 2, -5});
  wall.add_component<BoxCollider>().set_size({20, 4, 1});
  Object& truck = world.create("Truck");
  truck.set_position({0, 2, -3});
  truck.add_component<Rigidbody>().set_kinematic(true);
  truck.add_component<BoxCollider>().set_size({2, 2, 0.5f});
  cam.set_distance(10);
  cam.height = 3.5f;
  for (int i = 0; i < 3; ++i) world.frame(1.0 / 60);  // the physics takes the wall in at its first step
  cam.set_view(CameraView::third_person);
  world.frame(1.0 / 60);
  EXPECT_GT(rig.position().z, -4.5f) << "in front of the wall's face at z = -4.5";
  EXPECT_LT(rig.position().z, -3.5f) << "as far back as the wall allows";
  const Vec3 aim = bus.position() + Vec3{0, cam.look_height, 0};
  const Vec3 sight = (rig.position() - aim).normalized();
  EXPECT_NEAR(sight.y / -sight.z, (3.5f - cam.look_height) / 10, 0.01f) << "on the line from the bus to its spot";

  wall.set_active(false);
  world.frame(1.0 / 60);
  cam.set_view(CameraView::third_person);  // snaps to its spot
  world.frame(1.0 / 60);
  EXPECT_NEAR(rig.position().z, -10, 1e-3);
}

TEST_F(ChaseCameraTest, InCabRidesWithTheBus) {
  bus.set_position({0, 0, 0});
  bus.set_rotation(Quat::euler({0, 180, 0}));
  cam.set_view(CameraView::in_cab);
  world.frame(1.0 / 60);
  const Vec3 eye = bus.transform_point(cam.cab_offset);
  EXPECT_NEAR(distance(rig.position(), eye), 0, 1e-3);
  EXPECT_NEAR(angle_between(rig.rotation(), bus.rotation()), 0, 0.1);
}

}  // namespace
}  // namespace br::testing
