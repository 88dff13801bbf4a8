// Console commands for the simulated services. Unit states combine the ad manager's tables
// (what the game wants and holds) with the network's objects (what is loaded and on screen).
#include "game/ads/ads_console.h"

#include <cstdlib>

#include "game/ads/ad_manager.h"
#include "game/ads/ads_controller.h"

namespace br::ads {

using nlohmann::json;

namespace {

json fail(const std::string& error) { return {{"ok", false}, {"error", error}}; }

bool parse_switch(const std::string& s, bool& out) {
  if (s == "on" || s == "true" || s == "1") return out = true, true;
  if (s == "off" || s == "false" || s == "0") return out = false, true;
  return false;
}

bool parse_seconds(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0' && out >= 0 && out < 1e9;
}

AdManager* find_manager(World& world) {
  if (auto* m = world.find_first<AdManager>()) return m;
  if (auto* facade = AdsController::instance(&world)) return facade->manager_ref.get();
  return nullptr;
}

json full_screen_units(const AdManager::FullScreenAds& slots, const std::vector<std::string>& ids) {
  json units = json::array();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const auto& ad = slots[i];
    units.push_back({{"index", i},
                     {"id", i < ids.size() ? ids[i] : ""},
                     {"created", ad != nullptr},
                     {"loaded", ad && ad->can_show_ad()},
                     {"showing", ad && ad->showing()}});
  }
  return units;
}

json unit_report(World& world, const AdManager& m) {
  json banners = json::array();
  for (std::size_t i = 0; i < m.banner_views.size(); ++i) {
    const auto& v = m.banner_views[i];
    banners.push_back({{"index", i},
                       {"id", i < m.banner_ids.size() ? m.banner_ids[i] : ""},
                       {"created", v != nullptr},
                       {"loaded", i < m.banner_loaded.size() && m.banner_loaded[i]},
                       {"showing", v && v->showing()},
                       {"wanted", i < m.banner_wanted.size() && m.banner_wanted[i]},
                       {"hiddenForAppOpen", i < m.banner_hidden_for_app_open.size() && m.banner_hidden_for_app_open[i]},
                       {"view", v ? json(v->to_string()) : json(nullptr)}});
  }
  const std::optional<bool>& initialized = AdManager::initialization(world);
  return {{"lowRam", m.low_ram},
          {"initialized", initialized ? json(*initialized) : json(nullptr)},
          {"banner", banners},
          {"interstitial", full_screen_units(m.interstitial_ads, m.interstitial_ids)},
          {"rewarded", full_screen_units(m.rewarded_ads, m.rewarded_ids)},
          {"rewardedInterstitial", full_screen_units(m.rewarded_interstitial_ads, m.rewarded_interstitial_ids)},
          {"appOpen",
           {{"id", m.app_open_id},
            {"created", m.app_open_ad != nullptr},
            {"loaded", m.app_open_ad && m.app_open_ad->can_show_ad()},
            {"showing", m.app_open_ad && m.app_open_ad->showing()},
            {"expires", m.app_open_ad ? json(sdk::to_string(m.app_open_expires)) : json(nullptr)},
            {"canShowAppOpen", m.can_show_app_open},
            {"showFirstOpen", m.shown_first_open},
            {"startupWindowOpen", m.startup_window_open}}}};
}

}  // namespace

json ads_command(World& world, sdk::Services& services, const std::vector<std::string>& args) {
  auto& net = services.ads();
  auto& cfg = net.config();
  const std::string sub = args.empty() ? "" : args[0];
  const std::string value = args.size() > 1 ? args[1] : "";
  auto needs_switch = [&](bool& target) -> json {
    if (args.size() != 2 || !parse_switch(value, target)) return fail("ads " + sub + " takes on or off");
    return {{"ok", true}, {sub, target}};
  };
  auto needs_seconds = [&](double& target) -> json {
    double s = 0;
    if (args.size() != 2 || !parse_seconds(value, s))
      return fail("ads " + sub + " takes a number of seconds, 0 or more");
    target = s;
    return {{"ok", true}, {sub, target}};
  };

  if (sub.empty()) {
    json reply = {{"ok", true}, {"network", net.state()}};
    if (AdManager* m = find_manager(world))
      reply["units"] = unit_report(world, *m);
    else
      reply["units"] = nullptr;
    return reply;
  }
  if (sub == "fill") return needs_switch(cfg.fill);
  if (sub == "load-error") return needs_switch(cfg.load_error);
  if (sub == "show-error") return needs_switch(cfg.show_error);
  if (sub == "latency") return needs_seconds(cfg.load_latency);
  if (sub == "auto-close") return needs_seconds(cfg.auto_close_seconds);
  if (sub == "init") {
    if (args.size() != 2 || (value != "status" && value != "no-status"))
      return fail("ads init takes status or no-status");
    cfg.init =
        value == "status" ? sdk::AdNetworkConfig::InitOutcome::Status : sdk::AdNetworkConfig::InitOutcome::NoStatus;
    return {{"ok", true}, {"init", value}};
  }
  if (sub == "close") {
    auto shown = net.shown_ad();
    if (!net.close_shown()) return fail("no full-screen ad is shown");
    return {{"ok", true}, {"closed", shown->state_json()}};
  }
  if (sub == "reward") {
    if (!net.earn_reward()) return fail("no rewarded ad is shown, or its reward was already earned");
    return {{"ok", true}, {"rewarded", net.shown_ad()->state_json()}};
  }
  return fail("unknown ads command '" + sub +
              "'; expected fill, latency, load-error, show-error, auto-close, init, close or reward");
}

json analytics_command(sdk::Services& services, const std::vector<std::string>& args) {
  if (!args.empty()) return fail("analytics takes no argument");
  json reply = services.analytics().state();
  reply["ok"] = true;
  return reply;
}

json clock_command(sdk::Services& services, const std::vector<std::string>& args) {
  double s = 0;
  if (args.size() != 1 || !parse_seconds(args[0], s)) return fail("clock takes a number of seconds, 0 or more");
  services.clock().advance(s);
  return {
      {"ok", true}, {"now", sdk::to_string(services.clock().now())}, {"advanced", services.clock().advanced_seconds()}};
}

json app_command(sdk::Services& services, const std::vector<std::string>& args) {
  if (args.size() != 1 || (args[0] != "background" && args[0] != "foreground"))
    return fail("app takes background or foreground");
  auto state = args[0] == "foreground" ? sdk::AppState::Foreground : sdk::AppState::Background;
  bool changed = services.app_state().set_state(state);
  return {{"ok", true}, {"state", sdk::name(state)}, {"changed", changed}};
}

}  // namespace br::ads
