// Read-outs and registration of the dashboard.
#include "vehicle/dashboard_display.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/scene/registry.h"
#include "vehicle/vehicle_controller.h"

namespace br {

// Each read-out looks its vehicle up again through target(), so a vehicle that appears or goes
// later is noticed without any registration. update() rewrites the label only when the rounded
// speed differs from shown_. on_disable() sets shown_ to -1, a value speed() cannot return, so the
// first update with a vehicle after re-enabling writes the label again.
VehicleController* DashboardDisplay::target() const {
  if (VehicleController* v = vehicle.get()) return v;
  World* w = world();
  return w ? w->find_first<VehicleController>() : nullptr;
}

int DashboardDisplay::speed() const {
  const VehicleController* v = target();
  // Rounds to the nearest whole number after dropping the sign: -41.6 km/h in reverse reads 42.
  return v ? static_cast<int>(std::lround(std::fabs(v->speed_kmh()))) : 0;
}

bool DashboardDisplay::engine_running() const {
  const VehicleController* v = target();
  return v && v->engine_running();
}

std::string DashboardDisplay::speed_text() const {
  if (!enabled() || !target()) return {};
  return std::to_string(speed()) + " km/h";
}

void DashboardDisplay::update() {
  Text* label = speed_label.get();
  if (!label || !target()) return;
  const int s = speed();
  if (s == shown_) return;
  shown_ = s;
  label->text = speed_text();
}

void DashboardDisplay::on_disable() {
  shown_ = -1;
  if (Text* label = speed_label.get()) label->text.clear();
}

namespace {
const Registration<DashboardDisplay> reg("DashboardDisplay", [](TypeBuilder<DashboardDisplay>& t) {
  t.field("vehicle", &DashboardDisplay::vehicle).field("speedText", &DashboardDisplay::speed_label);
});
}  // namespace

}  // namespace br
