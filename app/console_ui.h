// Console commands over what the screen shows: `tap X Y` (window pixels, through the same
// routing as a real tap) and `overlays` (the layers the outside services drew).
#pragma once

namespace br {
class Console;
class Runtime;
void add_ui_commands(Console& console, Runtime& runtime);
}  // namespace br
