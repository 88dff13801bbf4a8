// The night and rain table, the night and rain set-ups, the lightning storm and LightSet's
// registration.
#include "game/level/light_set.h"

#include <array>
#include <random>

#include "engine/core/world.h"
#include "engine/scene/registry.h"
#include "engine/core/require.h"
#include "game/state/selection.h"

namespace br {
namespace {
// Applies a level's weather at start: the mode gates the work, the level picks a row of the table,
// and the row's flags run the night set-up first and the rain second. Both work by switching
// authored objects and render settings directly. The lightning storm stands apart: it is an
// endless sequence that start() leaves alone and that begins only through start_lightning().
struct Weather {
  int level;
  bool night;
  bool rain;
};
// The same in every mode; any other level keeps the authored daylight.
constexpr std::array<Weather, 5> kWeather{{
    {2, true, true},
    {5, true, true},
    {6, true, true},
    {7, true, false},
    {9, false, true},
}};

constexpr int kTrafficLeftOutIndoors = 3;
constexpr int kRoadsRepaintedAtNight = 14;
constexpr float kFlash = 0.2f;
}  // namespace

void LightSet::start() {
  const int m = selection(*this).mode;
  // Runs before the weather lookup, so it applies to each level of mode 2, and traffic_objects
  // needs at least three entries there.
  if (m == 2)
    for (int k = 0; k < kTrafficLeftOutIndoors; ++k) at(traffic_objects, k)->set_active(false);
  if (m < 1 || m > 3) return;
  // Level 6 gets night and then rain, level 9 rain alone, and level 3 matches no row, so its
  // lighting stays untouched.
  for (const Weather& w : kWeather) {
    if (w.level != selection(*this).level_no) continue;
    if (w.night) skybox_fun();
    if (w.rain) rain_on();
  }
}

void LightSet::skybox_fun() {
  at(head_light, 0)->set_active(true);
  at(head_light, 1)->set_active(true);
  head_light_on_button->set_active(true);
  head_light_off_button->set_active(false);
  require_component<Light>(object()).set_enabled(false);
  if (selection(*this).mode == 1)
    for (int k = 0; k < kRoadsRepaintedAtNight; ++k) at(roads, k)->set_material(at(road_night_mat, 0));
  RenderSettings::of(*world()).skybox = mat1;
  // The row for level 7 has no rain flag, so start() does not call rain_on() afterwards and the
  // rain stays hidden.
  if (selection(*this).mode == 2 && selection(*this).level_no == 7) rain->set_active(false);
}

void LightSet::rain_on() {
  bg_sound->set_active(false);
  rain->set_active(true);
  rain_sound->play();
}

void LightSet::lighting_t() { RenderSettings::of(*world()).ambient = Color{0, 0, 0, 1}; }

void LightSet::start_lightning() { start_sequence("lightning", lightning()); }

Sequence LightSet::lightning() {
  // With a drawn pause of 5 s, the flashes begin 5.0 and 5.4 s into the round, each lit for 0.2 s,
  // and the next round starts at about 5.6 s.
  for (;;) {
    time = static_cast<float>(std::uniform_int_distribution<int>(3, 7)(world()->random()));
    co_await wait(static_cast<double>(time));
    light2->set_active(true);
    thunder->play();
    co_await wait(kFlash);
    light2->set_active(false);
    co_await wait(kFlash);
    light2->set_active(true);
    co_await wait(kFlash);
    light2->set_active(false);
  }
}

namespace {
using L = LightSet;
const Registration<L> reg("LightSet", [](TypeBuilder<L>& t) {
  t.field("Light2", &L::light2)
      .field("mat1", &L::mat1)
      .field("rain", &L::rain)
      .readonly("time", &L::lightning_pause)
      .field("RainSound", &L::rain_sound)
      .field("Thunder", &L::thunder)
      .keep<Ref<AudioSource>>("FogSound")
      .field("BgSound", &L::bg_sound)
      .keep<Ref<Object>>("Fog")
      .keep<Ref<Object>>("HeadLight")
      .field("Head_LightOnButton", &L::head_light_on_button)
      .field("Head_LightOffButton", &L::head_light_off_button)
      .field("Head_Light", &L::head_light)
      .field("RoadNight_mat", &L::road_night_mat)
      .field("Roads", &L::roads)
      .field("TrafficObjects", &L::traffic_objects);
  t.op("Skybox_Fun", &L::skybox_fun).op("lighting_T", &L::lighting_t).op("Lightning", &L::start_lightning);
});
}  // namespace

}  // namespace br
