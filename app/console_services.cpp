// The service commands are written with the ad scripts; here they meet the console.
#include "app/console_services.h"

#include "app/console.h"
#include "game/ads/ads_console.h"

namespace br {

void add_service_commands(Console& console, Runtime& rt) {
  // The service commands read their own words and say what they expected.
  constexpr Console::Arity any{0, Console::kAnyWords};
  console.add_command("ads [fill on|off | latency S | load-error on|off | show-error on|off | auto-close S | init status|no-status | close | reward]",
                      any, [&rt](const Console::Args& a) { return ads::ads_command(rt.world(), rt.services(), a.words); });
  console.add_command("analytics", any, [&rt](const Console::Args& a) { return ads::analytics_command(rt.services(), a.words); });
  console.add_command("clock SECONDS", any, [&rt](const Console::Args& a) { return ads::clock_command(rt.services(), a.words); });
  console.add_command("app background|foreground", any,
                      [&rt](const Console::Args& a) { return ads::app_command(rt.services(), a.words); });
}

}  // namespace br
