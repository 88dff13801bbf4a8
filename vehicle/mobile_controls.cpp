// Registration of the control scheme as a static field.
#include "vehicle/mobile_controls.h"

#include "engine/scene/registry.h"

namespace br {
namespace {
const Registration<MobileControls> reg("MobileControls", [](TypeBuilder<MobileControls>& t) {
  t.static_field("scheme", &MobileControls::scheme_index_);
});
}  // namespace
}  // namespace br
