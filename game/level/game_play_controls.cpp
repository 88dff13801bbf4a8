// GamePlay's steering scheme, driving controls and maximum-speed buttons.
// Depends on the settings store, the registry of level objects and the vehicle package.
#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/require.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/button.h"
#include "game/level/game_play.h"
#include "game/level/player_collision_control.h"
#include "game/level/truck_load.h"
#include "game/state/saved_progress.h"
#include "vehicle/dashboard_display.h"
#include "vehicle/mobile_controls.h"
#include "vehicle/on_screen_buttons.h"
#include "vehicle/vehicle_controller.h"

namespace br {
namespace {
constexpr float kSpeedStep = 50;
constexpr float kTopSpeed = 500;
constexpr float kLowestSpeed = 30;
constexpr float kSteeringAssistWhenDriving = 0.02f;
}  // namespace

// ---- steering scheme and driving controls --------------------------------------------------------

void GamePlay::steering() {
  Log::info("Switch Control");
  settings(*this).set_int(keys::control, 1);
  MobileControls::set_scheme(*world(), ControlScheme::steering_wheel);
  steering_bg->set_active(true);
}

void GamePlay::buttons_arrow() {
  settings(*this).set_int(keys::control, 0);
  MobileControls::set_scheme(*world(), ControlScheme::touch_buttons);
  steering_bg->set_active(false);
}

void GamePlay::change_control() {
  switch (settings(*this).get_int(keys::control)) {
    case 0: steering(); break;
    case 1: buttons_arrow(); break;
    default: break;
  }
}

void GamePlay::set_player_drag(float drag) { player_body(*world()).set_drag(drag); }
void GamePlay::gas_press() { set_player_drag(0.05f); }
void GamePlay::gas_release() { set_player_drag(0.35f); }
void GamePlay::arrow_button_press() { set_player_drag(0.2f); }
void GamePlay::arrow_button_release() { set_player_drag(0.05f); }

void GamePlay::engine_sound() { start_engine_message->play(); }
void GamePlay::horn_play() { horn->play(); }

// The bounds are equality tests after each step, as the buttons never report a limit.
void GamePlay::speed_up_button() {
  VehicleController& v = player_controller(*world());
  v.set_max_speed(v.max_speed() + kSpeedStep);
  const float s = v.max_speed();
  show_speed(s);
  require_component<Button>(*speed_down).set_enabled(true);
  if (s == kTopSpeed) {
    require_component<Button>(*speed_up).set_enabled(false);
    require_component<Button>(*speed_down).set_enabled(true);
  }
}

void GamePlay::speed_down_button() {
  VehicleController& v = player_controller(*world());
  v.set_max_speed(v.max_speed() - kSpeedStep);
  const float s = v.max_speed();
  show_speed(s);
  require_component<Button>(*speed_up).set_enabled(true);
  if (s == kLowestSpeed) {
    require_component<Button>(*speed_down).set_enabled(false);
    require_component<Button>(*speed_up).set_enabled(true);
  }
}

// The float's shortest text: 250 reads "250", 252.5 reads "252.5".
void GamePlay::show_speed(float s) { speed_text->text = fmt::format(" {}", s); }

void GamePlay::control_active() {
  control_btns->set_active(true);
  require_component<OnScreenButtons>(object()).set_enabled(true);
  require_component<DashboardDisplay>(object()).set_enabled(true);
}

void GamePlay::control_disable() {
  require_component<OnScreenButtons>(object()).set_enabled(false);
  require_component<DashboardDisplay>(object()).set_enabled(false);
  control_btns->set_active(false);
}

// Releases the vehicle that closing the objective panel held.
// Whatever a stop left on screen gives way when the player drives on: the stop camera and
// the door hint go, the chase camera comes back (mode 2's boarding hands back none of them).
// The engine runs from here on, so its button goes until a stop stops the engine again.
void GamePlay::engine_start_calling() {
  engine_button->set_active(false);
  control_active();
  player_body(*world()).set_kinematic(false);
  player_controller(*world()).steer_assist = kSteeringAssistWhenDriving;
  PlayerCollisionControl& registry = require_instance<PlayerCollisionControl>(*world());
  if (registry.passenger_cam) registry.passenger_cam->set_active(false);
  if (registry.passenger_message) registry.passenger_message->set_active(false);
  chase_view_camera(*world()).set_enabled(true);
}

}  // namespace br
