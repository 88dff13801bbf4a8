// The night and rain table, the night and rain set-ups, the lightning storm and LightSet's
// registration.
#include "game/level/light_set.h"

#include <array>
#include <random>

#include "engine/core/world.h"
#include "engine/scene/registry.h"
#include "game/level/require_component.h"
#include "game/state/selection.h"

namespace br {
namespace {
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
  const int m = Selection::mode;
  if (m == 2)
    for (int k = 0; k < kTrafficLeftOutIndoors; ++k) at(TrafficObjects, k)->set_active(false);
  if (m < 1 || m > 3) return;
  for (const Weather& w : kWeather) {
    if (w.level != Selection::levelNo) continue;
    if (w.night) Skybox_Fun();
    if (w.rain) rain_on();
  }
}

void LightSet::Skybox_Fun() {
  at(Head_Light, 0)->set_active(true);
  at(Head_Light, 1)->set_active(true);
  Head_LightOnButton->set_active(true);
  Head_LightOffButton->set_active(false);
  require_component<Light>(object()).set_enabled(false);
  if (Selection::mode == 1)
    for (int k = 0; k < kRoadsRepaintedAtNight; ++k) at(Roads, k)->set_material(at(RoadNight_mat, 0));
  RenderSettings::of(*world()).skybox = mat1;
  if (Selection::mode == 2 && Selection::levelNo == 7) rain->set_active(false);
}

void LightSet::rain_on() {
  BgSound->set_active(false);
  rain->set_active(true);
  RainSound->play();
}

void LightSet::lighting_T() { RenderSettings::of(*world()).ambient = Color{0, 0, 0, 1}; }

void LightSet::Lightning() { start_sequence("lightning", lightning()); }

Sequence LightSet::lightning() {
  for (;;) {
    time = static_cast<float>(std::uniform_int_distribution<int>(3, 7)(world()->random()));
    co_await wait(static_cast<double>(time));
    Light2->set_active(true);
    Thunder->play();
    co_await wait(kFlash);
    Light2->set_active(false);
    co_await wait(kFlash);
    Light2->set_active(true);
    co_await wait(kFlash);
    Light2->set_active(false);
  }
}

namespace {
using L = LightSet;
const Registration<L> reg("LightSet", [](TypeBuilder<L>& t) {
  t.field("Light2", &L::Light2)
      .field("mat1", &L::mat1)
      .field("rain", &L::rain)
      .readonly("time", &L::lightning_pause)
      .field("RainSound", &L::RainSound)
      .field("Thunder", &L::Thunder)
      .field("FogSound", &L::FogSound)
      .field("BgSound", &L::BgSound)
      .field("Fog", &L::Fog)
      .field("HeadLight", &L::HeadLight)
      .field("Head_LightOnButton", &L::Head_LightOnButton)
      .field("Head_LightOffButton", &L::Head_LightOffButton)
      .field("Head_Light", &L::Head_Light)
      .field("RoadNight_mat", &L::RoadNight_mat)
      .field("Roads", &L::Roads)
      .field("TrafficObjects", &L::TrafficObjects);
  t.op("Skybox_Fun", &L::Skybox_Fun).op("lighting_T", &L::lighting_T).op("Lightning", &L::Lightning);
});
}  // namespace

}  // namespace br
