// The service commands are written with the ad scripts; here they meet the console.
#include "app/console_services.h"

#include "app/console.h"
#include "game/ads/ads_console.h"

namespace br {

void add_service_commands(Console& console, Runtime& rt) {
  console.add_command("ads", "ads [fill on|off | latency S | load-error on|off | show-error on|off | auto-close S | init status|no-status | close | reward]",
                      [&rt](const auto& a, const auto&) { return ads::ads_command(rt.world(), rt.services(), a); });
  console.add_command("analytics", "analytics",
                      [&rt](const auto& a, const auto&) { return ads::analytics_command(rt.services(), a); });
  console.add_command("clock", "clock SECONDS",
                      [&rt](const auto& a, const auto&) { return ads::clock_command(rt.services(), a); });
  console.add_command("app", "app background|foreground",
                      [&rt](const auto& a, const auto&) { return ads::app_command(rt.services(), a); });
}

}  // namespace br
