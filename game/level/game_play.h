// GamePlay: the gameplay scene's controller: end and pause panels, driving controls and the
// steering scheme, maximum-speed buttons, music and effect volumes, scene transitions, and
// the messages, sounds and HUD objects that the route events switch through its instance.
// Depends on the current selection and saved progress, the vehicle package, TruckLoad and
// the level-object registry.
#pragma once
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/script.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"

namespace br {

enum class CameraView;

// Door-button presses since the level loaded.
struct DoorPresses {
  int count = 0;
};
inline int& door_presses(World& w) { return w.state<DoorPresses>().count; }

class GamePlay : public Script {
 public:
  // Panels and camera
  Ref<Object> pausePanel;
  Ref<Object> levelFailPanel;
  Ref<Object> levelCompletePanel;
  Ref<Object> ControlBtns;
  Ref<Object> DriveCamera;
  Ref<Object> ObjectivePanel;
  Ref<Object> DriveCanvas;

  // Sounds
  Ref<AudioSource> Music;
  Ref<AudioSource> DoorbtnSound;
  Ref<AudioSource> DoorMusic;
  Ref<AudioSource> StartEngineMessage;
  Ref<AudioSource> horn;
  float musicVolume = 1;
  float SfxVolume = 1;

  // HUD
  Ref<Object> BlackImage;
  Ref<Object> SteeringBG;
  Ref<Object> DoorButton;
  Ref<Object> EngineButton;
  std::vector<Ref<Object>> Mirror_camera;

  // Route messages
  Ref<Object> MESSAGES;
  Ref<Object> Visit_Message;
  Ref<Object> VerGood_Message;
  Ref<Object> FailMessage;
  Ref<Object> Final_Message;
  Ref<Object> Waiting_Message;
  Ref<Object> RepairingMsg;

  // Maximum speed
  Ref<Object> SpeedUp, SpeedDown;
  Ref<Object> SpeedMeter;
  Ref<Text> Speed;
  std::vector<Ref<Object>> Mode1_Messages;

  // Hooks
  void start() override;
  void update() override;

  // Volumes
  void SetVolume(float v) { musicVolume = v; }
  void SetSfx(float v) { SfxVolume = v; }
  void SoundON() { SfxVolume = 1; }
  void SoundOFF() { SfxVolume = 0; }
  void MusicON();
  void MusicOFF();

  // Pause and scene transitions
  void Pause();
  void Resume();
  void Restart();
  void Menu();
  void Next();

  // Level end
  void LevelFail();
  void LevelComplete();

  // Steering scheme and driving controls
  void Steering();
  void Buttons_Arrow();
  void ChangeControl();
  void GasPress();
  void GasRelease();
  void ArrowButtonPress();
  void ArrowButtonRelease();
  void EngineSound();
  void HornPlay();
  void SpeedUpButton();
  void SpeedDownButton();
  void ControlActive();
  void ControlDisable();
  void EngineStartCalling();

  // The door and boarding flow belongs to the route events (game/route/door_flow.cpp).
  void DoorOpen();

 private:
  Sequence Delay();
  // Runs on this object for the scripted door presses of mode 3.
  Sequence PassengerMode3();
  void end_level();
  void show_speed(float s);
  void set_player_drag(float drag);
  void follow_view(CameraView v);
  void reload_active_scene();
  void load_scene(const char* name);
};

}  // namespace br
