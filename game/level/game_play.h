// GamePlay: the gameplay scene's controller: end and pause panels, driving controls and the
// steering scheme, maximum-speed buttons, music and effect volumes, scene transitions, and
// the messages, sounds and HUD objects that the route events switch through its instance.
// Depends on the current selection and saved progress, the vehicle package, TruckLoad and
// the level-object registry.
#pragma once
#include <vector>

#include "engine/core/script.h"
#include "engine/core/world.h"
#include "game/level/game_play_parts.h"

namespace br {

enum class CameraView;

// Door-button presses since the level loaded.
struct DoorPresses {
  int count = 0;
};
inline int& door_presses(World& w) { return w.state<DoorPresses>().count; }

class GamePlay : public Script, public GamePlayPanels, public GamePlaySounds, public GamePlayControls, public GamePlayMessages {
 public:
  // Hooks
  void start() override;
  void update() override;

  // Volumes
  void set_volume(float v) { music_volume = v; }
  void set_sfx(float v) { sfx_volume = v; }
  void sound_on() { sfx_volume = 1; }
  void sound_off() { sfx_volume = 0; }
  void music_on();
  void music_off();

  // Pause and scene transitions
  void pause();
  void resume();
  void restart();
  void back_to_menu();
  void next_level();

  // Level end
  void level_fail();
  void level_complete();

  // Steering scheme and driving controls
  void steering();
  void buttons_arrow();
  void change_control();
  void gas_press();
  void gas_release();
  void arrow_button_press();
  void arrow_button_release();
  void engine_sound();
  void horn_play();
  void speed_up_button();
  void speed_down_button();
  void control_active();
  void control_disable();
  void engine_start_calling();

  // The door and boarding flow belongs to the route events (game/route/door_flow.cpp).
  void door_open();

 private:
  Sequence delay();
  void end_level();
  void show_speed(float s);
  void set_player_drag(float drag);
  void follow_view(CameraView v);
  void reload_active_scene();
  void load_scene(const char* name);
};

}  // namespace br
