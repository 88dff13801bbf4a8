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
#include "game/level/require_component.h"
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

bool fill_bar_level() { return Selection::mode == 3 && Selection::levelNo == 9; }
}  // namespace

// ---- start-up and per frame ------------------------------------------------------------------

// Runs after every object of the scene has woken, so TruckLoad is published.
void GamePlay::start() {
  Speed->text = "200";
  Platform::of(*world()).set_target_frame_rate(0);
  Instance = this;
  world()->time().scale = 1;
  settings(*this).set_int(keys::control, 1);
  MobileControls::set_scheme(*world(), ControlScheme::steering_wheel);
  SteeringBG->set_active(true);
  DoorBtnPressCounter = 0;
  if (Selection::carNumber == 2 || Selection::carNumber == 4) TruckLoad::Instance->Cam->set_distance(kLongBodyCameraDistance);
  if (auto* ads = AdsController::instance(world())) {
    ads->hide_rectangle_banner();
    ads->show_top_banner();
  }
  if (Selection::mode == 2) start_sequence("Delay", Delay());

  Ref<GamePlay> self(this);
  TruckLoad::Instance->Cam->add_view_listener([self](CameraView v) {
    if (GamePlay* g = self.get()) g->world()->guard(*g, "Mirror_camera", [&] { g->follow_view(v); });
  });
}

Sequence GamePlay::Delay() {
  co_await wait(1);
  ObjectivePanel->set_active(true);
}

void GamePlay::update() {
  Music->volume = musicVolume;
  AudioListener::of(*world()).volume = SfxVolume;
}

void GamePlay::MusicON() { Music->object().set_active(true); }
void GamePlay::MusicOFF() { Music->object().set_active(false); }

// The mirrors follow the chase camera's view; the third-person view leaves them as they are.
void GamePlay::follow_view(CameraView v) {
  switch (v) {
    case CameraView::third_person:
      return;
    case CameraView::in_cab:
      at(Mirror_camera, 0)->set_active(true);
      at(Mirror_camera, 1)->set_active(true);
      return;
    case CameraView::wheel:
    case CameraView::fixed:
    case CameraView::cinematic:
    case CameraView::top:
      at(Mirror_camera, 0)->set_active(false);
      at(Mirror_camera, 1)->set_active(false);
      return;
  }
}

// ---- pause and scene transitions ---------------------------------------------------------------

// Leaves the time scale alone: the timer's countdown goes on behind the pause panel.
void GamePlay::Pause() {
  if (fill_bar_level()) fill_bar().set_active(false);
  MESSAGES->set_active(false);
  pausePanel->set_active(true);
  PlayerCollisionControl::Instance->Player->set_active(false);
  chase_view_camera().set_enabled(true);
}

void GamePlay::Resume() {
  world()->time().scale = 1;
  pausePanel->set_active(false);
  PlayerCollisionControl::Instance->Player->set_active(true);
  MESSAGES->set_active(true);
  if (fill_bar_level()) fill_bar().set_active(true);
}

void GamePlay::Restart() {
  world()->time().scale = 1;
  reload_active_scene();
}

void GamePlay::Menu() {
  world()->time().scale = 1;
  load_scene(kMenuScene);
}

void GamePlay::Next() {
  world()->time().scale = 1;
  if (Selection::levelNo < kLastLevelWithNext) {
    ++Selection::levelNo;
    reload_active_scene();
  } else if (Selection::levelNo == kLastLevelWithNext) {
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
  MESSAGES->set_active(false);
  require_component<OnScreenButtons>(object()).set_enabled(false);
  chase_view_camera().set_enabled(true);
}

void GamePlay::LevelFail() {
  end_level();
  levelFailPanel->set_active(true);
  DriveCamera->set_active(true);
}

// Pays and applies progress on every call: nothing guards a second completion.
void GamePlay::LevelComplete() {
  end_level();
  // Coins and progress go together, before the panels, so a broken panel loses neither.
  apply_level_completion(settings(*this), Selection::mode, Selection::levelNo);
  levelCompletePanel->set_active(true);
  DriveCamera->set_active(true);
}

// ---- steering scheme and driving controls --------------------------------------------------------

void GamePlay::Steering() {
  Log::info("Switch Control");
  settings(*this).set_int(keys::control, 1);
  MobileControls::set_scheme(*world(), ControlScheme::steering_wheel);
  SteeringBG->set_active(true);
}

void GamePlay::Buttons_Arrow() {
  settings(*this).set_int(keys::control, 0);
  MobileControls::set_scheme(*world(), ControlScheme::touch_buttons);
  SteeringBG->set_active(false);
}

void GamePlay::ChangeControl() {
  switch (settings(*this).get_int(keys::control)) {
    case 0: Steering(); break;
    case 1: Buttons_Arrow(); break;
    default: break;
  }
}

void GamePlay::set_player_drag(float drag) { player_body().set_drag(drag); }
void GamePlay::GasPress() { set_player_drag(0.05f); }
void GamePlay::GasRelease() { set_player_drag(0.35f); }
void GamePlay::ArrowButtonPress() { set_player_drag(0.2f); }
void GamePlay::ArrowButtonRelease() { set_player_drag(0.05f); }

void GamePlay::EngineSound() { StartEngineMessage->play(); }
void GamePlay::HornPlay() { horn->play(); }

// The bounds are equality tests after each step, as the buttons never report a limit.
void GamePlay::SpeedUpButton() {
  VehicleController& v = player_controller();
  v.set_max_speed(v.max_speed() + kSpeedStep);
  const float s = v.max_speed();
  show_speed(s);
  require_component<Button>(*SpeedDown).set_enabled(true);
  if (s == kTopSpeed) {
    require_component<Button>(*SpeedUp).set_enabled(false);
    require_component<Button>(*SpeedDown).set_enabled(true);
  }
}

void GamePlay::SpeedDownButton() {
  VehicleController& v = player_controller();
  v.set_max_speed(v.max_speed() - kSpeedStep);
  const float s = v.max_speed();
  show_speed(s);
  require_component<Button>(*SpeedUp).set_enabled(true);
  if (s == kLowestSpeed) {
    require_component<Button>(*SpeedDown).set_enabled(false);
    require_component<Button>(*SpeedUp).set_enabled(true);
  }
}

// The float's shortest text: 250 reads "250", 252.5 reads "252.5".
void GamePlay::show_speed(float s) { Speed->text = fmt::format(" {}", s); }

void GamePlay::ControlActive() {
  ControlBtns->set_active(true);
  require_component<OnScreenButtons>(object()).set_enabled(true);
  require_component<DashboardDisplay>(object()).set_enabled(true);
}

void GamePlay::ControlDisable() {
  require_component<OnScreenButtons>(object()).set_enabled(false);
  require_component<DashboardDisplay>(object()).set_enabled(false);
  ControlBtns->set_active(false);
}

// Releases the vehicle that closing the objective panel held.
void GamePlay::EngineStartCalling() {
  ControlActive();
  player_body().set_kinematic(false);
  player_controller().steer_assist = kSteeringAssistWhenDriving;
}

// ---- registration --------------------------------------------------------------------------------

namespace {
using G = GamePlay;
const Registration<G> reg("GamePlay", [](TypeBuilder<G>& t) {
  t.field("pausePanel", &G::pausePanel)
      .field("levelFailPanel", &G::levelFailPanel)
      .field("levelCompletePanel", &G::levelCompletePanel)
      .field("ControlBtns", &G::ControlBtns)
      .field("DriveCamera", &G::DriveCamera)
      .field("ObjectivePanel", &G::ObjectivePanel)
      .field("DriveCanvas", &G::DriveCanvas)
      .field("controlNumb", &G::controlNumb)
      .static_field("Instance", &G::Instance)
      .field("GearBox", &G::GearBox)
      .field("Music", &G::Music)
      .field("CoinCount", &G::CoinCount)
      .field("DoorbtnSound", &G::DoorbtnSound)
      .field("DoorMusic", &G::DoorMusic)
      .field("StartEngineMessage", &G::StartEngineMessage)
      .field("horn", &G::horn)
      .field("musicVolume", &G::musicVolume)
      .field("SfxVolume", &G::SfxVolume)
      .field("BlackImage", &G::BlackImage)
      .field("SteeringBG", &G::SteeringBG)
      .field("DoorButton", &G::DoorButton)
      .field("EngineButton", &G::EngineButton)
      .static_field("DoorBtnPressCounter", &G::DoorBtnPressCounter)
      .field("Mirror_camera", &G::Mirror_camera)
      .field("MESSAGES", &G::MESSAGES)
      .field("Visit_Message", &G::Visit_Message)
      .field("VerGood_Message", &G::VerGood_Message)
      .field("FailMessage", &G::FailMessage)
      .field("Final_Message", &G::Final_Message)
      .field("Waiting_Message", &G::Waiting_Message)
      .field("HighSpeedMsg", &G::HighSpeedMsg)
      .field("lowSpeedMsg", &G::lowSpeedMsg)
      .field("HotMsg", &G::HotMsg)
      .field("SatisfiedMsg", &G::SatisfiedMsg)
      .field("RepairingMsg", &G::RepairingMsg)
      .field("SpeedUp", &G::SpeedUp)
      .field("SpeedDown", &G::SpeedDown)
      .field("SpeedMeter", &G::SpeedMeter)
      .field("Speed", &G::Speed)
      .field("SpeedLimit", &G::SpeedLimit)
      .field("Mode1_Messages", &G::Mode1_Messages);
  t.op("SetVolume", &G::SetVolume)
      .op("SetSfx", &G::SetSfx)
      .op("SoundON", &G::SoundON)
      .op("SoundOFF", &G::SoundOFF)
      .op("MusicON", &G::MusicON)
      .op("MusicOFF", &G::MusicOFF)
      .op("Pause", &G::Pause)
      .op("Resume", &G::Resume)
      .op("Restart", &G::Restart)
      .op("Menu", &G::Menu)
      .op("Next", &G::Next)
      .op("LevelFail", &G::LevelFail)
      .op("LevelComplete", &G::LevelComplete)
      .op("Steering", &G::Steering)
      .op("Buttons_Arrow", &G::Buttons_Arrow)
      .op("ChangeControl", &G::ChangeControl)
      .op("GasPress", &G::GasPress)
      .op("GasRelease", &G::GasRelease)
      .op("ArrowButtonPress", &G::ArrowButtonPress)
      .op("ArrowButtonRelease", &G::ArrowButtonRelease)
      .op("EngineSound", &G::EngineSound)
      .op("HornPlay", &G::HornPlay)
      .op("SpeedUpButton", &G::SpeedUpButton)
      .op("SpeedDownButton", &G::SpeedDownButton)
      .op("ControlActive", &G::ControlActive)
      .op("ControlDisable", &G::ControlDisable)
      .op("EngineStartCalling", &G::EngineStartCalling)
      .op("DoorOpen", &G::DoorOpen);
});
}  // namespace

}  // namespace br
