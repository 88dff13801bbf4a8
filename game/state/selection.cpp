// The selection of a component's world.
#include "game/state/selection.h"

#include "engine/core/fault.h"
#include "engine/core/object.h"

namespace br {

Selection& selection(const Component& c) {
  World* w = c.world();
  if (!w) throw_fault("no world to hold the selection");
  return selection(*w);
}

}  // namespace br
