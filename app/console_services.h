// Console commands over the simulated outside services: ads, analytics, clock, app.
#pragma once

namespace br {
class Console;
class Runtime;
void add_service_commands(Console& console, Runtime& runtime);
}  // namespace br
