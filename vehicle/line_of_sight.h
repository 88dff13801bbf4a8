// Line of sight for cameras: how far a camera can stand from what it looks at before a
// fixed solid thing (a wall, a building, a tree trunk) comes between them. Moving bodies and
// trigger volumes never block it. Depends on engine/physics (Bullet).
#pragma once
#include "engine/core/math.h"

namespace br {

class World;

// `to`, or the point `margin` metres short of the first fixed solid on the way from `from`.
Vec3 clear_sight(const World& world, Vec3 from, Vec3 to, float margin);

}  // namespace br
