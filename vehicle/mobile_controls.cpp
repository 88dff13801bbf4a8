// The control scheme as world state, registered as a static field.
#include "vehicle/mobile_controls.h"

#include "engine/scene/registry.h"

namespace br {
namespace {
struct SchemeIndex {
  int value = 0;
};
const Registration<MobileControls> reg("MobileControls", [](TypeBuilder<MobileControls>& t) {
  t.static_field("scheme", &MobileControls::scheme_index);
});
}  // namespace

int& MobileControls::scheme_index(World& world) { return world.state<SchemeIndex>().value; }

}  // namespace br
