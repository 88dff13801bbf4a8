// The chase camera: the view cycle, its listeners and where the rig stands.
#include "vehicle/chase_camera.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"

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
