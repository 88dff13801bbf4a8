// LightSet: the level's weather and lighting (night, rain) and, in mode 2, the traffic it
// leaves out; also the ambient blackout and a lightning storm for authored controls.
// Depends on the current selection and the render settings of the scene.
#pragma once
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/script.h"
#include "engine/render/components.h"

namespace br {

class LightSet : public Script {
 public:
  Ref<Object> light2;  // lightning flash
  MaterialRef mat1;    // night skybox
  Ref<Object> rain;

 private:
  float time = 0;  // the storm's current pause between flashes, 3 to 7 s

 public:
  Ref<AudioSource> rain_sound;
  Ref<AudioSource> thunder;
  Ref<Object> bg_sound;        // hidden when it rains
  Ref<Object> head_light_on_button, head_light_off_button;
  std::vector<Ref<Object>> head_light;     // entries 0 and 1
  std::vector<MaterialRef> road_night_mat;  // entry 0
  std::vector<Ref<MeshRenderer>> roads;    // mode 1, entries 0 to 13
  std::vector<Ref<Object>> traffic_objects; // entries 0 to 2 left out in mode 2

  // The object also carries the scene's light, which the night switches off.
  void start() override;

  void skybox_fun();
  void lighting_t();
  // Starts the lightning storm; it runs until the object goes inactive.
  void start_lightning();

  float lightning_pause() const { return time; }

 private:
  void rain_on();
  Sequence lightning();
};

}  // namespace br
