// The gameplay controller's start-up, per-frame volumes, panels, scene transitions, level
// end, steering scheme, driving controls and speed buttons, and GamePlay's registration.
// Depends on game/state, the vehicle package, the ad facade, TruckLoad and the registry.
#include "game/level/game_play.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/platform.h"
#include "engine/render/components.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/button.h"
#include "game/ads/ads_controller.h"
#include "engine/core/require.h"
#include "game/level/truck_load.h"
#include "game/route/player_collision_control.h"
#include "game/state/saved_progress.h"
#include "game/state/selection.h"
#include "vehicle/dashboard_display.h"
#include "vehicle/mobile_controls.h"
#include "vehicle/on_screen_buttons.h"
#include "vehicle/vehicle_controller.h"

namespace br {
namespace {
constexpr const char* kMenuScene = "MainMenu";
constexpr float kLongBodyCameraDistance = 20;  // vehicles 2 and 4
constexpr float kSpeedStep = 50;
constexpr float kTopSpeed = 500;
constexpr float kLowestSpeed = 30;
constexpr float kSteeringAssistWhenDriving = 0.02f;
constexpr int kLastLevelWithNext = 10;

bool fill_bar_level(World& w) { return selection(w).mode == 3 && selection(w).level_no == 9; }
}  // namespace

// ---- start-up and per frame ------------------------------------------------------------------

// Runs after every object of the scene has woken, so TruckLoad is published.
void GamePlay::start() {
  speed_text->text = "200";
  Platform::set_target_frame_rate(0);
  world()->state<Ref<GamePlay>>() = this;
  world()->time().scale = 1;
  settings(*this).set_int(keys::control, 1);
  MobileControls::set_scheme(ControlScheme::steering_wheel);
  steering_bg->set_active(true);
  door_presses(*world()) = 0;
  if (selection(*this).car_number == 2 || selection(*this).car_number == 4) require_instance<TruckLoad>(*world()).cam->set_distance(kLongBodyCameraDistance);
  if (auto* ads = AdsController::Instance.get()) {
    ads->HideBanner_MrectBottomLeft();
    ads->ShowBanner_TopAddaptive();
  }
  if (selection(*this).mode == 2) start_sequence("Delay", delay());

  Ref<GamePlay> self(this);
  require_instance<TruckLoad>(*world()).cam->add_view_listener([self](CameraView v) {
    if (GamePlay* g = self.get()) g->world()->guard(*g, "Mirror_camera", [&] { g->follow_view(v); });
  });
}

Sequence GamePlay::delay() {
  co_await wait(1);
  objective_panel->set_active(true);
}

void GamePlay::update() {
  music->volume = music_volume;
  AudioListener::set_volume(sfx_volume);
}

void GamePlay::music_on() { music->object().set_active(true); }
void GamePlay::music_off() { music->object().set_active(false); }

// The mirrors follow the chase camera's view; the third-person view leaves them as they are.
void GamePlay::follow_view(CameraView v) {
  switch (v) {
    case CameraView::third_person:
      return;
    case CameraView::in_cab:
      at(mirror_camera, 0)->set_active(true);
      at(mirror_camera, 1)->set_active(true);
      return;
    case CameraView::wheel:
    case CameraView::fixed:
    case CameraView::cinematic:
    case CameraView::top:
      at(mirror_camera, 0)->set_active(false);
      at(mirror_camera, 1)->set_active(false);
      return;
  }
}

// ---- pause and scene transitions ---------------------------------------------------------------

// Leaves the time scale alone: the timer's countdown goes on behind the pause panel.
void GamePlay::pause() {
  if (fill_bar_level(*world())) fill_bar(*world()).set_active(false);
  messages->set_active(false);
  pause_panel->set_active(true);
  require_instance<PlayerCollisionControl>(*world()).player->set_active(false);
  chase_view_camera(*world()).set_enabled(true);
}

void GamePlay::resume() {
  world()->time().scale = 1;
  pause_panel->set_active(false);
  require_instance<PlayerCollisionControl>(*world()).player->set_active(true);
  messages->set_active(true);
  if (fill_bar_level(*world())) fill_bar(*world()).set_active(true);
}

void GamePlay::restart() {
  world()->time().scale = 1;
  reload_active_scene();
}

void GamePlay::back_to_menu() {
  world()->time().scale = 1;
  load_scene(kMenuScene);
}

void GamePlay::next_level() {
  world()->time().scale = 1;
  if (selection(*this).level_no < kLastLevelWithNext) {
    ++selection(*this).level_no;
    reload_active_scene();
  } else if (selection(*this).level_no == kLastLevelWithNext) {
    load_scene(kMenuScene);
  }
}

void GamePlay::reload_active_scene() {
  auto* scenes = world()->service<SceneManager>();
  if (!scenes) throw_fault("no scene manager to reload the level");
  scenes->load(scenes->active_index());
}

void GamePlay::load_scene(const char* name) {
  auto* scenes = world()->service<SceneManager>();
  if (!scenes) throw_fault(std::string("no scene manager to load ") + name);
  scenes->load(name);
}

// ---- level end ---------------------------------------------------------------------------------

void GamePlay::end_level() {
  world()->time().scale = 1;
  messages->set_active(false);
  require_component<OnScreenButtons>(object()).set_enabled(false);
  chase_view_camera(*world()).set_enabled(true);
}

void GamePlay::level_fail() {
  end_level();
  level_fail_panel->set_active(true);
  drive_camera->set_active(true);
}

// Pays and applies progress on every call: nothing guards a second completion.
void GamePlay::level_complete() {
  end_level();
  // Coins and progress go together, before the panels, so a broken panel loses neither.
  apply_level_completion(settings(*this), selection(*this).mode, selection(*this).level_no);
  level_complete_panel->set_active(true);
  drive_camera->set_active(true);
}

// ---- steering scheme and driving controls --------------------------------------------------------

void GamePlay::steering() {
  Log::info("Switch Control");
  settings(*this).set_int(keys::control, 1);
  MobileControls::set_scheme(ControlScheme::steering_wheel);
  steering_bg->set_active(true);
}

void GamePlay::buttons_arrow() {
  settings(*this).set_int(keys::control, 0);
  MobileControls::set_scheme(ControlScheme::touch_buttons);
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
void GamePlay::engine_start_calling() {
  control_active();
  player_body(*world()).set_kinematic(false);
  player_controller(*world()).steer_assist = kSteeringAssistWhenDriving;
}

// ---- registration --------------------------------------------------------------------------------

namespace {
using G = GamePlay;
const Registration<G> reg("GamePlay", [](TypeBuilder<G>& t) {
  t.field("pausePanel", &G::pause_panel)
      .field("levelFailPanel", &G::level_fail_panel)
      .field("levelCompletePanel", &G::level_complete_panel)
      .field("ControlBtns", &G::control_btns)
      .field("DriveCamera", &G::drive_camera)
      .field("ObjectivePanel", &G::objective_panel)
      .field("DriveCanvas", &G::drive_canvas)
      .keep<int>("controlNumb")
      .instance_field("Instance")
      .keep<std::vector<Ref<Object>>>("GearBox")
      .field("Music", &G::music)
      .keep<Ref<AudioSource>>("CoinCount")
      .field("DoorbtnSound", &G::door_button_sound)
      .field("DoorMusic", &G::door_music)
      .field("StartEngineMessage", &G::start_engine_message)
      .field("horn", &G::horn)
      .field("musicVolume", &G::music_volume)
      .field("SfxVolume", &G::sfx_volume)
      .field("BlackImage", &G::black_image)
      .field("SteeringBG", &G::steering_bg)
      .field("DoorButton", &G::door_button)
      .field("EngineButton", &G::engine_button)
      .static_field("DoorBtnPressCounter", &door_presses)
      .field("Mirror_camera", &G::mirror_camera)
      .field("MESSAGES", &G::messages)
      .field("Visit_Message", &G::visit_message)
      .field("VerGood_Message", &G::very_good_message)
      .field("FailMessage", &G::fail_message)
      .field("Final_Message", &G::final_message)
      .field("Waiting_Message", &G::waiting_message)
      .keep<Ref<Object>>("HighSpeedMsg")
      .keep<Ref<Object>>("lowSpeedMsg")
      .keep<Ref<Object>>("HotMsg")
      .keep<Ref<Object>>("SatisfiedMsg")
      .field("RepairingMsg", &G::repairing_msg)
      .field("SpeedUp", &G::speed_up)
      .field("SpeedDown", &G::speed_down)
      .field("SpeedMeter", &G::speed_meter)
      .field("Speed", &G::speed_text)
      .keep<int>("SpeedLimit")
      .field("Mode1_Messages", &G::mode1_messages);
  t.op("SetVolume", &G::set_volume)
      .op("SetSfx", &G::set_sfx)
      .op("SoundON", &G::sound_on)
      .op("SoundOFF", &G::sound_off)
      .op("MusicON", &G::music_on)
      .op("MusicOFF", &G::music_off)
      .op("Pause", &G::pause)
      .op("Resume", &G::resume)
      .op("Restart", &G::restart)
      .op("Menu", &G::back_to_menu)
      .op("Next", &G::next_level)
      .op("LevelFail", &G::level_fail)
      .op("LevelComplete", &G::level_complete)
      .op("Steering", &G::steering)
      .op("Buttons_Arrow", &G::buttons_arrow)
      .op("ChangeControl", &G::change_control)
      .op("GasPress", &G::gas_press)
      .op("GasRelease", &G::gas_release)
      .op("ArrowButtonPress", &G::arrow_button_press)
      .op("ArrowButtonRelease", &G::arrow_button_release)
      .op("EngineSound", &G::engine_sound)
      .op("HornPlay", &G::horn_play)
      .op("SpeedUpButton", &G::speed_up_button)
      .op("SpeedDownButton", &G::speed_down_button)
      .op("ControlActive", &G::control_active)
      .op("ControlDisable", &G::control_disable)
      .op("EngineStartCalling", &G::engine_start_calling)
      .op("DoorOpen", &G::door_open);
});
}  // namespace

}  // namespace br
