// The gameplay controller's start-up, per-frame volumes, the mirrors that follow the chase
// view, and GamePlay's registration. Its scene transitions and level end are in
// game_play_flow.cpp, its driving controls in game_play_controls.cpp.
#include "game/level/game_play.h"

#include "engine/core/require.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/scene/registry.h"
#include "game/ads/ads_controller.h"
#include "game/level/truck_load.h"
#include "game/state/saved_progress.h"
#include "game/state/selection.h"
#include "vehicle/mobile_controls.h"
#include "vehicle/vehicle_controller.h"

namespace br {
namespace {
// Prepares the gameplay scene when it starts, then keeps sound and mirrors in step while it runs.
// Start-up publishes the controller in the world's state, resets the time scale, steering scheme
// and door count, and subscribes to the chase camera's view changes. From then on update copies
// the two stored volumes to the audio objects each frame, while view changes arrive through the
// listener and end in follow_view. The registration binds names to the fields of the base structs
// and to the methods.
constexpr float kLongBodyCameraDistance = 20;  // vehicles 2 and 4
}  // namespace

// ---- start-up and per frame ------------------------------------------------------------------

// Runs after every object of the scene has woken, so TruckLoad is published.
void GamePlay::start() {
  // The label starts at the vehicle's authored top speed, the one the speed buttons step from.
  const TruckLoad& bodies = require_instance<TruckLoad>(*world());
  // An even number takes bus_2, an odd one bus_1: vehicle 3 gives 3 % 2 = 1, so bus_1. If that
  // body is empty or has no VehicleController, the speed label keeps its authored text.
  const Ref<Object>& body = selection(*this).car_number % 2 == 0 ? bodies.bus_2 : bodies.bus_1;
  if (const auto* v = body ? body->get_component<VehicleController>() : nullptr) show_speed(v->max_speed());
  Platform::of(*world()).set_target_frame_rate(0);
  world()->state<Ref<GamePlay>>() = this;
  world()->time().scale = 1;
  // Three things have to agree on the scheme: the stored value (1 for the wheel), MobileControls
  // and the wheel's background. change_control decides from the stored value alone, so changing
  // one without the others would make its next switch go the wrong way. Each start goes back to
  // the wheel, whatever was stored.
  settings(*this).set_int(keys::control, 1);
  MobileControls::set_scheme(*world(), ControlScheme::steering_wheel);
  steering_bg->set_active(true);
  // The count lives in the world's state and not in this object, so it is set back to zero
  // explicitly.
  door_presses(*world()) = 0;
  if (selection(*this).car_number == 2 || selection(*this).car_number == 4) require_instance<TruckLoad>(*world()).cam->set_distance(kLongBodyCameraDistance);
  if (auto* ads = AdsController::instance(world())) {
    ads->hide_rectangle_banner();
    ads->show_top_banner();
  }
  if (selection(*this).mode == 2) start_sequence("Delay", delay());

  Ref<GamePlay> self(this);
  // The listener holds a Ref and tests it at each view change, so it leaves the mirrors alone once
  // the Ref gives no controller.
  require_instance<TruckLoad>(*world()).cam->add_view_listener([self](CameraView v) {
    if (GamePlay* g = self.get()) g->world()->guard(*g, "Mirror_camera", [&] { g->follow_view(v); });
  });
}

Sequence GamePlay::delay() {
  co_await wait(1);
  objective_panel->set_active(true);
}

// set_volume, set_sfx, sound_on and sound_off just store a number; it reaches the audio objects
// here, at the next update.
void GamePlay::update() {
  music->volume = music_volume;
  AudioListener::of(*world()).volume = sfx_volume;
}

// Switches the object that carries the music source and leaves music_volume alone, so the chosen
// volume still applies when the music comes back.
void GamePlay::music_on() { music->object().set_active(true); }
void GamePlay::music_off() { music->object().set_active(false); }

// The mirrors follow the chase camera's view; the third-person view leaves them as they are.
void GamePlay::follow_view(CameraView v) {
  switch (v) {
    case CameraView::third_person:
      return;
    case CameraView::in_cab:
      // mirror_camera needs at least two entries, as both indices go through the checked at;
      // further entries would not be switched.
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

// ---- registration --------------------------------------------------------------------------------

namespace {
using G = GamePlay;
// The strings are the registry's names and the pointers the C++ members, so the two can differ:
// SfxVolume binds sfx_volume. Because the base structs declare the fields, &G::music is in C++ a
// pointer to a member of GamePlaySounds, and field has to accept that.
const Registration<G> reg("GamePlay", [](TypeBuilder<G>& t) {
  // The keep entries give a name and a type but bind no member of GamePlay.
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
      .field("PauseButton", &G::pause_button)
      .field("LevelReward", &G::level_reward)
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
