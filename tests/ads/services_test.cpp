// Boot services: the hand-over to the menu, keep-alive across loads, analytics set-up and
// records, single instances, the rewarded-view counter and the panel-driven ad scripts.
#include <fstream>

#include "engine/audio/audio_source.h"
#include "game/ads/ad_panels.h"
#include "game/ads/alert_message.h"
#include "game/ads/analytics_handler.h"
#include "tests/ads/ads_fixture.h"

using namespace br;
using namespace br::testing;

namespace {

// The suite adds nothing to AdsScenario except its own name. Its tests share one pattern: boot()
// brings the services up, h.frames or h.seconds moves simulated time on at 60 frames a second, and
// the world, the ad manager's wanted flags or the log are then read back.
class BootServices : public AdsScenario {};

TEST_F(BootServices, BootSceneHandsOverToTheMenuAndItsServicesSurvive) {
  boot();
  // The hand-over takes a frame after boot(). The service objects are looked up only then, so
  // finding them shows that they outlived the scene that made them.
  h.frames(1);
  EXPECT_EQ(h.scenes.active_index(), 1);
  EXPECT_EQ(h.scenes.active_name(), "MainMenu");
  EXPECT_TRUE(AdsController::instance(&h.world));
  EXPECT_TRUE(AnalyticsInitializer::instance(&h.world));
  EXPECT_TRUE(AnalyticsHandler::instance(&h.world));
  EXPECT_TRUE(AlertMessage::instance(&h.world));
  EXPECT_TRUE(h.world.find_path("/AdsServices/LoadingCanvas"));
  EXPECT_FALSE(h.world.find_path("/Boot")) << "the boot scene's own objects are gone";
  EXPECT_FALSE(Platform::of(h.world).screen_sleep()) << "the facade keeps the screen awake";
  EXPECT_FALSE(h.at("/AdsServices/LoadingCanvas").active_self());
  // Quitting gives screen sleep back, which the facade had held off until this point.
  h.world.application_quit();
  EXPECT_TRUE(Platform::of(h.world).screen_sleep());
}

TEST_F(BootServices, SecondCopiesOfTheServicesStayInert) {
  boot();
  h.seconds(1);
  // These addresses are taken before the second load, so the later comparisons prove that the same
  // instances still answer and not equal-looking replacements.
  auto* facade_before = AdsController::instance(&h.world);
  auto* handler_before = AnalyticsHandler::instance(&h.world);
  auto* initializer_before = AnalyticsInitializer::instance(&h.world);
  // The boot scene loaded again, as a scene holding the same services would.
  auto file = h.dir() / "boot.json";
  h.load({file, ads_fixture("menu.json")});
  int handlers = 0, enabled = 0;
  // The walk also reaches switched-off components, which is why two handlers are counted while the
  // enabled total is one. It runs straight after the load, before a frame passes.
  h.world.for_each<AnalyticsHandler>([&](AnalyticsHandler& f) {
    ++handlers;
    enabled += f.enabled();
  });
  EXPECT_EQ(handlers, 2) << "the duplicate handler stays on its object, switched off";
  EXPECT_EQ(enabled, 1);
  h.frames(2);
  EXPECT_EQ(AdsController::instance(&h.world), facade_before);
  EXPECT_EQ(AnalyticsHandler::instance(&h.world), handler_before);
  EXPECT_EQ(AnalyticsInitializer::instance(&h.world), initializer_before);
  int facades = 0;
  // Duplicates end differently by type: a spare AnalyticsHandler stays in the world switched off,
  // whereas a spare facade is gone, so this walk finds one.
  h.world.for_each<AdsController>([&](AdsController&) { ++facades; });
  EXPECT_EQ(facades, 1) << "a later facade's object is destroyed";
}

struct DependencyCase {
  const char* name;
  sdk::DependencyStatus status;
  bool recorded;
};

// The parameter comes through WithParamInterface because AdsScenario is already a gtest fixture;
// TestWithParam would bring in a second Test base.
class Dependencies : public AdsScenario, public ::testing::WithParamInterface<DependencyCase> {};

TEST_P(Dependencies, RecordsBeforeTheCheckAndWithoutDependenciesAreDropped) {
  config.analytics.status = GetParam().status;
  // Half a second at 60 frames a second is 30 frames, so after 29 the handler is still
  // uninitialised and the 30th completes the check.
  config.analytics.latency = 0.5;
  boot();
  auto& handler = *AnalyticsHandler::instance(&h.world);
  // This event arrives while the check is pending and is dropped, not queued. The single record
  // expected below is therefore the late one.
  handler.log_event("Ad Action = Show", ", Ad Type = Banner ", "early");
  EXPECT_FALSE(handler.initialized);
  h.frames(29);
  EXPECT_FALSE(handler.initialized) << "one frame before the check completes";
  h.frames(1);
  EXPECT_EQ(handler.initialized, GetParam().recorded);
  EXPECT_EQ(AnalyticsInitializer::instance(&h.world)->dependency_status, GetParam().status);
  handler.log_event("Ad Action = Show", ", Ad Type = Banner ", "late");
  const auto& events = services->analytics().events();
  ASSERT_EQ(events.size(), GetParam().recorded ? 1u : 0u);
  if (GetParam().recorded) {
    EXPECT_EQ(events[0]["name"], "Ad Action = Show");
    // The parameter key is kept exactly as passed, with its leading comma and trailing space.
    EXPECT_EQ(events[0]["params"][", Ad Type = Banner "], "late");
    EXPECT_TRUE(Log::contains("Enabling data collection."));
    EXPECT_TRUE(Log::contains("Set user properties."));
    auto state = services->analytics().state();
    EXPECT_EQ(state["userProperties"]["sign_up_method"], "Google");
    EXPECT_EQ(state["sessionTimeout"], 1800.0);
    // The file holds one JSON object per line. Reading the late event from the first line shows
    // that the early one did not reach the disk either.
    std::ifstream in(services->analytics().file());
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(json::parse(line)["params"][", Ad Type = Banner "], "late");
  } else {
    EXPECT_TRUE(logged(std::string("Could not resolve all Firebase dependencies: ") + sdk::name(GetParam().status)));
  }
}

// The lambda turns each case's name into the test's suffix, so a name may hold only letters,
// digits and underscores and must be unique here.
INSTANTIATE_TEST_SUITE_P(Status, Dependencies,
                         ::testing::Values(DependencyCase{"available", sdk::DependencyStatus::Available, true},
                                           DependencyCase{"missing", sdk::DependencyStatus::UnavailableMissing, false},
                                           DependencyCase{"other", sdk::DependencyStatus::UnavailableOther, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BootServices, NameOnlyEventWritesTheInitializerFlag) {
  boot();
  h.frames(1);
  AnalyticsHandler::instance(&h.world)->log_event(std::string("first_open"));
  EXPECT_TRUE(logged("False first_open"));
  // A second is enough for the dependency check to complete, so the logged flag changes from False
  // to True between two identical calls.
  h.seconds(1);
  AnalyticsHandler::instance(&h.world)->log_event(std::string("first_open"));
  EXPECT_TRUE(logged("True first_open"));
  // Two calls leave one record, because the call before initialisation is logged but not recorded.
  // Its parameters are an empty object, not null.
  ASSERT_EQ(services->analytics().events().size(), 1u);
  EXPECT_EQ(services->analytics().events()[0]["params"], json::object());
}

// ---- rewarded counter ------------------------------------------------------------------------

class Counter : public AdsScenario {
 protected:
  // Builds a scene in memory around a goal of three views. The strings "watched", "total" and
  // "events" refer to the other objects by id, and as those have no name, their ids also serve as
  // their paths. The with_sound flag decides whether the counter's object gets an AudioSource.
  json counter_scene(bool with_sound) {
    json counter = {
        {"type", "RewardedCounter"},
        {"_CountKey", "RewardKey"},
        {"_WatchedCountText", "watched"},
        {"_TotalCountText", "total"},
        {"_TotalCount", 3},
        {"_RewardSound", "reward.wav"},
        {"_CounterSound", "tick.wav"},
        {"_OnRewarded",
         json::array(
             {{{"target", "events"}, {"component", "AdEventController"}, {"operation", "Show_SimpleBanner_Top"}}})}};
    json components = json::array({counter});
    if (with_sound) components.push_back({{"type", "AudioSource"}});
    return {
        {"name", "Counter"},
        {"objects", json::array({{{"id", "counter"}, {"name", "Counter"}, {"components", components}},
                                 {{"id", "watched"}, {"components", json::array({{{"type", "Text"}}})}},
                                 {{"id", "total"}, {"components", json::array({{{"type", "Text"}}})}},
                                 {{"id", "events"}, {"components", json::array({{{"type", "AdEventController"}}})}}})}};
  }
  // Looks the component up afresh on each call and dereferences it, so the counter scene must be
  // loaded first.
  RewardedCounter& counter() { return *h.at("/Counter").get_component<RewardedCounter>(); }
};

TEST_F(Counter, CountsViewsToTheGoalThenRewards) {
  // The services are created by hand because these tests load their own scene instead of going
  // through boot().
  services = std::make_unique<sdk::Services>(h.world, config);
  h.load_json(counter_scene(true));
  EXPECT_EQ(h.at("/watched").get_component<Text>()->text, "0");
  EXPECT_EQ(h.at("/total").get_component<Text>()->text, "3");
  auto& sound = *h.at("/Counter").get_component<AudioSource>();
  struct Step {
    int count;
    const char* clip;
    bool rewarded;
  };
  // With a total of 3, views 1 and 2 play the tick, and view 3 plays the reward sound and fires
  // _OnRewarded. That event's target logs its operation name, so the log stays without it until
  // the last step. The play count equals the view count, which means one sound per view.
  for (Step s : {Step{1, "tick.wav", false}, Step{2, "tick.wav", false}, Step{3, "reward.wav", true}}) {
    counter().rewarded();
    EXPECT_EQ(h.store().get_int("RewardKey"), s.count);
    EXPECT_EQ(h.at("/watched").get_component<Text>()->text, std::to_string(s.count));
    EXPECT_EQ(sound.clip, s.clip);
    EXPECT_EQ(sound.play_count(), s.count);
    EXPECT_EQ(logged("Show_SimpleBanner_Top"), s.rewarded);
  }
  // Saved at once, not only at the frame's end.
  auto reopened = Store::open(h.dir());
  EXPECT_EQ(reopened->get_int("RewardKey"), 3);
}

TEST_F(Counter, ReachedGoalDeactivatesOnEnableAndMissingSoundIsLogged) {
  services = std::make_unique<sdk::Services>(h.world, config);
  // The stored count already equals the total of 3 before the scene loads, so the counter switches
  // its own object off as it is enabled.
  h.store().set_int("RewardKey", 3);
  h.load_json(counter_scene(false));
  EXPECT_FALSE(h.at("/Counter").active_self());
  h.at("/Counter").set_active(true);
  h.store().set_int("RewardKey", 0);
  // The goal is tested on enable, so the object goes off and on again to read the count of 0,
  // which is below 3 and leaves it active.
  h.at("/Counter").set_active(false);
  h.at("/Counter").set_active(true);
  ASSERT_TRUE(h.at("/Counter").active_self());
  counter().rewarded();
  EXPECT_TRUE(logged("AudioSource  is Empty"));
  // Despite its name, destroy_it only deactivates: the object can still be found afterwards.
  counter().destroy_it();
  EXPECT_FALSE(h.at("/Counter").active_self());
}

// ---- panels ----------------------------------------------------------------------------------

TEST_F(BootServices, LoadAdsOffersAnInterstitialAndTheRectangleWhileItsPanelIsOpen) {
  boot();
  h.frames(2);
  Object& panel = h.at("/Menu/SettingsPanel");
  // Activating the panel acts at once, so the checks below need no frame in between. Index 2 of
  // banner_wanted is the rectangle banner.
  panel.set_active(true);
  EXPECT_EQ(facade().running_sequences(), 1) << "the loading countdown";
  EXPECT_EQ(h.world.time().scale, 0.0f);
  EXPECT_TRUE(manager().banner_wanted[2]);
  panel.set_active(false);
  EXPECT_FALSE(manager().banner_wanted[2]);
}

TEST_F(BootServices, AdEventControllerForwardsAndLogsItsName) {
  boot();
  h.frames(2);
  Object& o = h.world.create("Events");
  auto& events = o.add_component<AdEventController>();
  events.show_rectangle_banner();
  EXPECT_TRUE(manager().banner_wanted[2]);
  // The log carries the operation's authored name, which differs from the C++ method's name.
  EXPECT_TRUE(logged("Show_MrectBanner_BottomLeft"));
  events.hide_rectangle_banner();
  EXPECT_FALSE(manager().banner_wanted[2]);
  EXPECT_TRUE(logged("Hide_MrectBanner_BottomLeft"));
  events.hide_simple_banner_top_right();
  EXPECT_TRUE(logged("Hide_SimpleBanner_TopRight"));
}

// ---- alert -----------------------------------------------------------------------------------

TEST_F(BootServices, AutoHideAlertReplacedByAnOkAlertStaysUp) {
  boot();
  h.frames(1);
  auto& alert = *AlertMessage::instance(&h.world);
  Object& panel = h.at("/Alert/AlertPanel");
  alert.show_auto_hide_alert(3, "", "Saved");
  EXPECT_TRUE(panel.active_self());
  EXPECT_FALSE(h.at("/Alert/AlertPanel/Title").active_self()) << "no title, no title box";
  h.seconds(1);
  alert.show_ok_alert("Note", "Press okay");
  EXPECT_TRUE(h.at("/Alert/AlertPanel/Okay").active_self());
  // The first alert was due to close 3 seconds after it opened. One second had passed before the
  // replacement, so these five reach second 6, and a leftover timer would have closed the new
  // alert by then.
  h.seconds(5);
  EXPECT_TRUE(panel.active_self());
  EXPECT_TRUE(h.at("/Alert/AlertPanel/Okay").get_component<Button>()->click());
  EXPECT_FALSE(panel.active_self());

  alert.show_auto_hide_alert(3, "Title", "Gone soon");
  // Three seconds are 180 frames: the panel is still up after 179 and closes on the next.
  h.frames(179);
  EXPECT_TRUE(panel.active_self());
  h.frames(1);
  EXPECT_FALSE(panel.active_self());
}

TEST_F(BootServices, YesNoAlertRunsTheChosenAction) {
  boot();
  h.frames(1);
  auto& alert = *AlertMessage::instance(&h.world);
  int yes = 0, no = 0;
  // Both callbacks capture the local counters by reference, so the button must be clicked before
  // this test returns.
  alert.show_yes_no_alert(
      "Quit?", "Really quit the game?", [&] { ++yes; }, [&] { ++no; });
  EXPECT_TRUE(h.at("/Alert/AlertPanel/Yes").active_self());
  EXPECT_FALSE(h.at("/Alert/AlertPanel/Okay").active_self());
  auto size = h.at("/Alert/AlertPanel/Message").get_component<RectTransform>()->size;
  EXPECT_GT(size.x, 0);
  EXPECT_LE(size.x, 1280 - 80);
  // One click on No runs the second callback alone and closes the panel as well.
  EXPECT_TRUE(h.at("/Alert/AlertPanel/No").get_component<Button>()->click());
  EXPECT_EQ(no, 1);
  EXPECT_EQ(yes, 0);
  EXPECT_FALSE(h.at("/Alert/AlertPanel").active_self());
}

}  // namespace
