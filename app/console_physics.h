// Console commands over physics and the player vehicle: markers, trigger, collide, drive.
#pragma once

namespace br {
class Console;
class Runtime;
void add_physics_commands(Console& console, Runtime& runtime);
}  // namespace br
