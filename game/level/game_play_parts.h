// The authored objects of the gameplay controller, one struct per concern: the panels and
// cameras that scene transitions switch, the sounds, the driving HUD and its speed buttons,
// and the messages that route events show. GamePlay is made of them (game_play.h).
#pragma once
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

namespace br {

struct GamePlayPanels {
  Ref<Object> pause_panel;
  Ref<Object> level_fail_panel;
  Ref<Object> level_complete_panel;
  Ref<Text> level_reward;  // on the complete panel: what this level has paid so far
  int paid = 0;
  Ref<Object> objective_panel;
  Ref<Object> drive_camera;
  Ref<Object> drive_canvas;
  Ref<Object> black_image;  // the cover between cut-scene shots
};

struct GamePlaySounds {
  Ref<AudioSource> music;
  Ref<AudioSource> door_button_sound;
  Ref<AudioSource> door_music;
  Ref<AudioSource> start_engine_message;
  Ref<AudioSource> horn;
  float music_volume = 1;
  float sfx_volume = 1;
};

struct GamePlayControls {
  Ref<Object> control_btns;
  Ref<Object> steering_bg;
  Ref<Object> door_button;
  Ref<Object> pause_button;  // hidden once the level has ended, so no end panel can be paused
  Ref<Object> engine_button;
  std::vector<Ref<Object>> mirror_camera;
  // Maximum speed
  Ref<Object> speed_up, speed_down;
  Ref<Object> speed_meter;
  Ref<Text> speed_text;
};

struct GamePlayMessages {
  Ref<Object> messages;  // the parent of every route message
  Ref<Object> visit_message;
  Ref<Object> very_good_message;
  Ref<Object> fail_message;
  Ref<Object> final_message;
  Ref<Object> waiting_message;
  Ref<Object> repairing_msg;
  std::vector<Ref<Object>> mode1_messages;
};

}  // namespace br
