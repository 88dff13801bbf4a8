// The bar's drain and registration.
#include "game/route/oil_fill_bar.h"
#include "engine/core/require.h"

#include "engine/scene/registry.h"
#include "engine/ui/image.h"
#include "game/level/game_play.h"
#include "game/level/player_collision_control.h"

namespace br {

// An empty bar fails the level again on every frame it stays shown; the failure only
// re-applies the same end state.
void OilFillBar::update() {
  Image& fill = *require_instance<PlayerCollisionControl>(*world()).image_fill;
  fill.set_fill_amount(fill.fill_amount() - kDrainPerFrame);
  if (fill.fill_amount() == 0) require_instance<GamePlay>(*world()).level_fail();
}

namespace {
const Registration<OilFillBar> reg("OilFill_BarScript", [](TypeBuilder<OilFillBar>&) {});
}  // namespace

}  // namespace br
