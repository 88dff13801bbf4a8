// The automation console's commands for the outside services, as the executable's console
// calls them; each returns the one JSON reply object ({"ok":true,...} or {"ok":false,"error"}).
//   ads                       every unit's state (created, loaded, showing, wanted) and the network's
//   ads fill on|off           production units fill or report no fill
//   ads latency SECONDS       load latency in real seconds
//   ads load-error on|off     every load fails with a network error
//   ads show-error on|off     every show fails
//   ads auto-close SECONDS    headless: a shown full-screen ad closes itself after this (0: never)
//   ads init status|no-status how later initialisations complete
//   ads close                 close the shown full-screen ad
//   ads reward                the player earns the shown rewarded ad's reward
//   analytics                 the events recorded so far, and the service's state
//   clock SECONDS             move the local clock forward
//   app background|foreground the application's state changes
// Depends on sdk/services.h and the ad manager.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "sdk/services.h"

namespace br::ads {

// `args` are the words after the command's name.
nlohmann::json ads_command(World& world, sdk::Services& services, const std::vector<std::string>& args);
nlohmann::json analytics_command(sdk::Services& services, const std::vector<std::string>& args);
nlohmann::json clock_command(sdk::Services& services, const std::vector<std::string>& args);
nlohmann::json app_command(sdk::Services& services, const std::vector<std::string>& args);

}  // namespace br::ads
