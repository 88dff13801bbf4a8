// The console's service commands: the unit report, the switches, the shown ad, the clock and
// the app state, with clear errors for bad arguments.
#include "game/ads/ads_console.h"
#include "tests/ads/ads_fixture.h"

using namespace br;
using namespace br::testing;

namespace {

// Runs the console's commands against a booted scene and checks both their JSON replies and their
// effect on the services. Commands take their arguments as separate words, act on the network,
// clock or app state, and answer with ok plus either the new values or an error text. Some
// effects, such as a reward or a state notification, are checked one frame after the command.
class Console : public AdsScenario {
 protected:
  // An empty list asks for the report; otherwise the first word picks the command and the rest are
  // its arguments.
  json ads(std::vector<std::string> args) { return br::ads::ads_command(h.world, *services, args); }
};

TEST_F(Console, AdsReportsEveryUnitsState) {
  component("AdmobManager")["SecondslimitToShowAppOpen"] = 0;
  boot();
  h.frames(1);
  facade().show_rectangle_banner();
  // Hiding before the load completes gives a unit that is created and loaded but neither wanted
  // nor showing, so the report must keep these four states apart.
  facade().hide_rectangle_banner();
  h.seconds(2);
  json r = ads({});
  ASSERT_EQ(r["ok"], true);
  const json& b = r["units"]["banner"][2];
  EXPECT_EQ(b["created"], true);
  EXPECT_EQ(b["loaded"], true);
  EXPECT_EQ(b["showing"], false);
  EXPECT_EQ(b["wanted"], false);
  EXPECT_EQ(r["units"]["banner"][0]["created"], false);
  EXPECT_EQ(r["units"]["interstitial"][0]["loaded"], true);
  EXPECT_EQ(r["units"]["appOpen"]["loaded"], true);
  // Loaded 1.5 s after the start at 10:00:00.
  EXPECT_EQ(r["units"]["appOpen"]["expires"], "2024-05-01 14:00:01");
  EXPECT_EQ(r["network"]["initialized"], "complete");
}

TEST_F(Console, SwitchesChangeLaterLoads) {
  boot();
  EXPECT_EQ(ads({"fill", "off"})["fill"], false);
  EXPECT_EQ(ads({"latency", "2.5"})["latency"], 2.5);
  EXPECT_EQ(ads({"load-error", "on"})["load-error"], true);
  EXPECT_EQ(ads({"show-error", "on"})["show-error"], true);
  EXPECT_EQ(ads({"auto-close", "3"})["auto-close"], 3.0);
  EXPECT_EQ(ads({"init", "no-status"})["init"], "no-status");
  // The replies alone could be mere echoes, so the values are read back from the network's live
  // config.
  const auto& cfg = network().config();
  EXPECT_FALSE(cfg.fill);
  EXPECT_EQ(cfg.load_latency, 2.5);
  EXPECT_TRUE(cfg.load_error);
  EXPECT_TRUE(cfg.show_error);
  EXPECT_EQ(cfg.init, sdk::AdNetworkConfig::InitOutcome::NoStatus);
}

// A command and the exact error text it must return.
struct BadCase {
  std::vector<std::string> args;
  const char* error;
};

TEST_F(Console, BadArgumentsGetClearErrors) {
  boot();
  // The rows share one boot, and refused commands must leave it usable for the next. The close and
  // reward rows are well formed and fail only because no ad is on screen.
  for (const auto& c :
       {BadCase{{"fill", "maybe"}, "ads fill takes on or off"},
        BadCase{{"latency", "-1"}, "ads latency takes a number of seconds, 0 or more"},
        BadCase{{"latency", "soon"}, "ads latency takes a number of seconds, 0 or more"},
        BadCase{{"init"}, "ads init takes status or no-status"}, BadCase{{"close"}, "no full-screen ad is shown"},
        BadCase{{"reward"}, "no rewarded ad is shown, or its reward was already earned"},
        BadCase{{"jump"},
                "unknown ads command 'jump'; expected fill, latency, load-error, show-error, "
                "auto-close, init, close or reward"}}) {
    json r = ads(c.args);
    EXPECT_EQ(r["ok"], false);
    EXPECT_EQ(r["error"], c.error);
  }
  EXPECT_EQ(br::ads::clock_command(*services, {"-3"})["error"], "clock takes a number of seconds, 0 or more");
  EXPECT_EQ(br::ads::app_command(*services, {"sideways"})["error"], "app takes background or foreground");
  EXPECT_EQ(br::ads::analytics_command(*services, {"x"})["error"], "analytics takes no argument");
}

TEST_F(Console, CloseAndRewardActOnTheShownAd) {
  // Keeps an app-open ad from taking the screen at start-up, which would get in the way of the
  // rewarded ad.
  component("AdmobManager")["SecondslimitToShowAppOpen"] = 0;
  boot();
  ASSERT_TRUE(run_until([&] { return filled(manager().rewarded_ads); }));
  int rewards = 0;
  facade().show_rewarded({[&] { ++rewards; }, nullptr});
  // The reward comes before the close, since the command needs a rewarded ad on screen.
  EXPECT_EQ(ads({"reward"})["ok"], true);
  json closed = ads({"close"});
  EXPECT_EQ(closed["closed"]["format"], "rewarded");
  h.frames(1);
  // The action is counted after a frame has run, and exactly once, although the ad was both
  // rewarded and closed.
  EXPECT_EQ(rewards, 1);
}

TEST_F(Console, ClockAppAndAnalyticsCommands) {
  boot();
  h.seconds(1);
  json c = br::ads::clock_command(*services, {"3600"});
  // The clock follows the frames as well: 10:00:00 plus 1 s of frames plus 3600 s gives 11:00:01.
  EXPECT_EQ(c["now"], "2024-05-01 11:00:01");
  json a = br::ads::app_command(*services, {"background"});
  EXPECT_EQ(a["changed"], true);
  // A repeated state succeeds but reports no change.
  EXPECT_EQ(br::ads::app_command(*services, {"background"})["changed"], false);
  h.frames(1);
  EXPECT_TRUE(logged(ads_line("App State changed to : Background")));
  json an = br::ads::analytics_command(*services, {});
  EXPECT_EQ(an["ok"], true);
  EXPECT_EQ(an["dependencies"], "Available");
  EXPECT_TRUE(an["events"].is_array());
}

}  // namespace
