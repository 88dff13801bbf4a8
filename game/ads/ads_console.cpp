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

// The comma expression stores the value in `out` and then yields true as the result. Matching is
// exact and case-sensitive, so "On" is refused, and `out` keeps its old value on refusal.
bool parse_switch(const std::string& s, bool& out) {
  if (s == "on" || s == "true" || s == "1") return out = true, true;
  if (s == "off" || s == "false" || s == "0") return out = false, true;
  return false;
}

// The whole word has to be a number: "2.5" passes, while "2.5s" leaves `end` on the "s" and fails.
// An empty string needs its own test, because `strtod` then leaves `end` on the terminating null.
// The range test also refuses NaN, infinity and 1e9 itself. `out` is written even on failure, so
// callers must check the result first.
bool parse_seconds(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0' && out >= 0 && out < 1e9;
}

// Searches the world first, then falls back to the reference held by the facade. The result can be
// null when neither has a manager, and callers must allow for that.
AdManager* find_manager(World& world) {
  if (auto* m = world.find_first<AdManager>()) return m;
  if (auto* facade = AdsController::instance(&world)) return facade->manager_ref.get();
  return nullptr;
}

// Reports one entry per slot, including empty ones, so `index` is the same number the manager's
// operations take. The id table may be shorter than the slot table; the missing ids are then
// reported as empty text. An empty slot gives false for all three states because the null test
// comes before each call.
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

// The banner state is spread over parallel tables that share an index. The views set the number of
// entries, and every other table is checked against its own size before it is read, so a table
// that is still short gives false or empty text instead of a read past its end.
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
  // An optional keeps three states apart: an empty one becomes null in the reply, which is
  // distinct from both false and true.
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

using Args = std::vector<std::string>;
using Config = sdk::AdNetworkConfig;

// A world without an ad manager still gets a successful reply with the network's state; only
// `units` is null.
json network_report(World& world, sdk::AdNetwork& net) {
  json reply = {{"ok", true}, {"network", net.state()}};
  AdManager* m = find_manager(world);
  reply["units"] = m ? unit_report(world, *m) : json(nullptr);
  return reply;
}

// Taking the config member as a template argument gives each switch its own plain function, which
// fits the pointer type in the command table. A new on/off setting therefore needs only a table
// row. The reply uses the command word as its key, for example "fill": true.
template <bool Config::*flag>
json set_switch(sdk::AdNetwork& net, const Args& args) {
  bool on = false;
  // The size is tested first, so `args[1]` is read only when it exists. `args[0]` is the
  // subcommand's own name, hence two words for one value.
  if (args.size() != 2 || !parse_switch(args[1], on)) return fail("ads " + args[0] + " takes on or off");
  net.config().*flag = on;
  return {{"ok", true}, {args[0], on}};
}

template <double Config::*seconds>
json set_seconds(sdk::AdNetwork& net, const Args& args) {
  double s = 0;
  if (args.size() != 2 || !parse_seconds(args[1], s))
    return fail("ads " + args[0] + " takes a number of seconds, 0 or more");
  net.config().*seconds = s;
  return {{"ok", true}, {args[0], s}};
}

// Both accepted words are checked before the config is touched, so the choice below can treat
// anything other than "status" as "no-status".
json set_init(sdk::AdNetwork& net, const Args& args) {
  if (args.size() != 2 || (args[1] != "status" && args[1] != "no-status"))
    return fail("ads init takes status or no-status");
  net.config().init = args[1] == "status" ? Config::InitOutcome::Status : Config::InitOutcome::NoStatus;
  return {{"ok", true}, {"init", args[1]}};
}

json close_shown(sdk::AdNetwork& net, const Args&) {
  // The ad is fetched before closing, because the reply describes it after the network has been
  // told to close it.
  auto shown = net.shown_ad();
  if (!net.close_shown()) return fail("no full-screen ad is shown");
  return {{"ok", true}, {"closed", shown->state_json()}};
}

// The reply reads the shown ad again after the reward, so it relies on the ad still being on
// screen at that point. Closing it is a separate command.
json earn_reward(sdk::AdNetwork& net, const Args&) {
  if (!net.earn_reward()) return fail("no rewarded ad is shown, or its reward was already earned");
  return {{"ok", true}, {"rewarded", net.shown_ad()->state_json()}};
}

// Pairs a subcommand's word with its handler. Handlers receive the full word list, including their
// own name at index 0.
struct AdsSubcommand {
  const char* name;
  json (*run)(sdk::AdNetwork&, const Args&);
};
constexpr AdsSubcommand kAdsSubcommands[] = {
    {"fill", set_switch<&Config::fill>},
    {"load-error", set_switch<&Config::load_error>},
    {"show-error", set_switch<&Config::show_error>},
    {"latency", set_seconds<&Config::load_latency>},
    {"auto-close", set_seconds<&Config::auto_close_seconds>},
    {"init", set_init},
    {"close", close_shown},
    {"reward", earn_reward},
};

}  // namespace

// No words, or an empty first word, asks for the full report. Otherwise the first matching table
// row runs and its reply is returned unchanged. The list of names in the error text is written by
// hand and must be kept in step with the table.
json ads_command(World& world, sdk::Services& services, const std::vector<std::string>& args) {
  if (args.empty() || args[0].empty()) return network_report(world, services.ads());
  for (const auto& sub : kAdsSubcommands)
    if (args[0] == sub.name) return sub.run(services.ads(), args);
  return fail("unknown ads command '" + args[0] +
              "'; expected fill, latency, load-error, show-error, auto-close, init, close or reward");
}

json analytics_command(sdk::Services& services, const std::vector<std::string>& args) {
  if (!args.empty()) return fail("analytics takes no argument");
  json reply = services.analytics().state();
  reply["ok"] = true;
  return reply;
}

// Time can only move forward, since negative numbers are refused by the parser. The reply gives
// both the new local time and the total advanced, so after "clock 60" and "clock 30" the caller
// can check the running sum.
json clock_command(sdk::Services& services, const std::vector<std::string>& args) {
  double s = 0;
  if (args.size() != 1 || !parse_seconds(args[0], s)) return fail("clock takes a number of seconds, 0 or more");
  services.clock().advance(s);
  return {
      {"ok", true}, {"now", sdk::to_string(services.clock().now())}, {"advanced", services.clock().advanced_seconds()}};
}

json app_command(sdk::Services& services, const std::vector<std::string>& args) {
  // Refusing every other word here is what lets the next line map anything but "foreground" to the
  // background state.
  if (args.size() != 1 || (args[0] != "background" && args[0] != "foreground"))
    return fail("app takes background or foreground");
  auto state = args[0] == "foreground" ? sdk::AppState::Foreground : sdk::AppState::Background;
  bool changed = services.app_state().set_state(state);
  return {{"ok", true}, {"state", sdk::name(state)}, {"changed", changed}};
}

}  // namespace br::ads
