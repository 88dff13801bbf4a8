// On-screen controls and the dashboard find the player's vehicle and feed or read it.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/vehicle/bus_world.h"
#include "vehicle/dashboard_display.h"
#include "vehicle/mobile_controls.h"
#include "vehicle/on_screen_buttons.h"

namespace br::testing {
namespace {

// Calls the button handlers directly and reads throttle and steering back from the vehicle, often
// with no frame run in between, so input has to arrive at once. Frames run only where motion or
// the dashboard's reading matters. Except in the last test, `buttons.vehicle` is left unset and
// the buttons must find the bus themselves.
class Controls : public ::testing::Test {
 protected:
  void SetUp() override { Log::set_echo(false); }
  BusWorld bus;
  Object& canvas = bus.world.create("Canvas");
  OnScreenButtons& buttons = canvas.add_component<OnScreenButtons>();
  DashboardDisplay& dash = canvas.add_component<DashboardDisplay>();
};

TEST_F(Controls, PedalsAndArrowsDriveTheFirstVehicleInTheScene) {
  bus.settle();
  buttons.gas_press();
  buttons.right_press();
  EXPECT_EQ(bus.vehicle.throttle(), 1);
  EXPECT_EQ(bus.vehicle.steer(), 1);
  bus.run(2);
  EXPECT_GT(bus.vehicle.speed_kmh(), 5);
  EXPECT_EQ(dash.speed_text(), std::to_string(dash.speed()) + " km/h");
  EXPECT_GT(dash.speed(), 5);
  buttons.gas_release();
  buttons.right_release();
  buttons.brake_press();
  bus.run(4);
  EXPECT_NEAR(bus.vehicle.speed_kmh(), 0, 0.5);
}

TEST_F(Controls, TheSteeringWheelSchemeSteersByTheWheelNotTheArrows) {
  MobileControls::set_scheme(bus.world, ControlScheme::steering_wheel);
  buttons.right_press();
  EXPECT_EQ(bus.vehicle.steer(), 0);
  // The right arrow is still held here; the opposite sign shows that its 1 doesn't mix into the
  // wheel's value.
  buttons.set_wheel(-0.4f);
  EXPECT_FLOAT_EQ(bus.vehicle.steer(), -0.4f);
}

TEST_F(Controls, HidingTheButtonsLetsGoOnlyOfWhatTheyHeld) {
  // Half throttle differs from both a pressed pedal's 1 and a released one's 0, so the check below
  // can tell whether hiding the buttons touched it.
  bus.vehicle.set_input(0.5f, 0, 0);  // another source drives
  buttons.set_enabled(false);
  EXPECT_EQ(bus.vehicle.throttle(), 0.5f) << "nothing was pressed: other input stands";
  buttons.set_enabled(true);
  buttons.gas_press();
  buttons.set_enabled(false);
  EXPECT_EQ(bus.vehicle.throttle(), 0) << "a hidden pedal is released";
}

TEST_F(Controls, AnExplicitVehicleWinsOverTheFirstInTheScene) {
  Object& other = bus.world.create("Other");
  auto& second = other.add_component<VehicleController>();
  // Created after the bus, so a search for the first vehicle would not pick this one.
  buttons.vehicle = &second;
  buttons.gas_press();
  EXPECT_EQ(second.throttle(), 1);
  EXPECT_EQ(bus.vehicle.throttle(), 0);
}

}  // namespace
}  // namespace br::testing
