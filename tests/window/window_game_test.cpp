// The real game in a real window (Xvfb) as a phone player meets it: the app-open ad drawn
// over everything and closed by a tap on its close button, the game standing still under
// it; a rewarded ad that grants only when watched to the end; the consent form answered by
// a tap, its answer stored; the gas pedal held down and let go.
#include <gtest/gtest.h>

#include <fstream>

#include "app/console.h"
#include "app/runtime.h"
#include "app/window.h"
#include "vehicle/vehicle_controller.h"
#include "tests/support/harness.h"
#include "tests/window/sdl_events.h"
#include "tests/window/test_display.h"
#include "tests/window/window_fixture.h"

using namespace br;

namespace {

using br::testing::kH;
using br::testing::kW;
constexpr double kFrame = 1.0 / 60;
const char* const kRewardedTestUnit = "ca-app-pub-3940256099942544/5224354917";

struct Player {
  std::optional<sdk::ConsentStatus> consent;
  int device_ram_mb = 4096;  // below 1024 the game asks for no ads of its own
  std::string start_scene;   // empty: from the boot scene
};

class WindowGame : public br::testing::WindowTest {
 protected:
  void start(const Player& s) {
    require_display();
    if (IsSkipped()) return;
    RuntimeOptions o = window_options();
    o.device_ram_mb = s.device_ram_mb;
    o.services.consent.status = s.consent;
    o.start_scene = s.start_scene;
    o.mode = o.level = o.car = 1;
    rt_ = std::make_unique<Runtime>(o);
    std::string error;
    ASSERT_TRUE(rt_->boot(error)) << error;
    ASSERT_TRUE(open_window(error)) << error;
  }
  sdk::AdNetwork& net() { return rt_->services().ads(); }
  // Frames as the window runs them, overlays painted (not drawn) after each.
  void run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kFrame) {
      ASSERT_TRUE(window_->poll());
      rt_->frame(kFrame);
      window_->overlays().paint(kW, kH);
    }
  }
  template <class Until>
  bool run_until(double seconds, Until until) {
    for (double t = 0; t < seconds && !until(); t += kFrame) run(kFrame);
    return until();
  }
  // The named button of the named overlay layer as last painted; null when not drawn.
  std::optional<UiRect> button(const std::string& layer, const std::string& name) {
    for (const auto& l : window_->overlays().layers())
      if (l.name == layer)
        for (const auto& [n, r] : l.buttons)
          if (n == name) return r;
    return std::nullopt;
  }
  void tap(const UiRect& r) {
    br::testing::push_click(r.x + r.w / 2, r.y + r.h / 2);
    run(kFrame);
  }

};

TEST_F(WindowGame, AppOpenAdCoversAndPausesTheGameUntilItsCloseButtonIsTapped) {
  start({sdk::ConsentStatus::Obtained, 4096, ""});
  if (IsSkipped()) return;
  ASSERT_TRUE(run_until(6, [&] { return net().shown_ad() != nullptr; })) << "the start-up app-open ad shows";
  ASSERT_EQ(net().shown_ad()->format(), sdk::AdFormat::AppOpen);
  EXPECT_TRUE(rt_->world().paused());

  // Drawn over the whole window: its own fill where the menu was.
  Pixels px = window_->capture(kW, kH);
  auto c = px.at(kW / 2, kH - 20);
  EXPECT_LT(std::abs(c[0] - 18) + std::abs(c[1] - 20) + std::abs(c[2] - 28), 12) << c[0] << "," << c[1] << "," << c[2];

  const double game_time = rt_->world().time().time;
  EXPECT_FALSE(button("ads", "close")) << "no close button before the delay";
  run(1.9);
  EXPECT_FALSE(button("ads", "close"));
  EXPECT_EQ(rt_->world().time().time, game_time) << "no game time passes under the ad";
  run(0.2);
  auto close = button("ads", "close");
  ASSERT_TRUE(close) << "after 2 s the close button is there";
  // A tap beside the close button reaches nothing under the ad.
  br::testing::push_click(40, kH / 2);
  run(kFrame);
  ASSERT_NE(net().shown_ad(), nullptr);

  tap(*close);
  EXPECT_EQ(net().shown_ad(), nullptr);
  EXPECT_FALSE(rt_->world().paused());
  run(0.5);
  EXPECT_GT(rt_->world().time().time, game_time) << "closing resumes the game";
  EXPECT_TRUE(Log::contains("App open ad full screen content closed."));
  EXPECT_FALSE(net().close_shown()) << "closing an ad already closed does nothing";
}

TEST_F(WindowGame, RewardedAdGrantsOnlyWhenWatchedToTheEnd) {
  // Gated by memory, the game shows no ads of its own; the network is ours alone.
  start({sdk::ConsentStatus::Obtained, 512, ""});
  if (IsSkipped()) return;
  run(0.5);
  int rewards = 0;
  auto watch = [&](double seconds) {
    std::shared_ptr<sdk::RewardedAd> ad;
    net().load_rewarded(kRewardedTestUnit, {}, [&](auto a, auto) { ad = a; });
    EXPECT_TRUE(run_until(3, [&] { return ad != nullptr; }));
    if (!ad) return;
    ad->show([&](sdk::Reward) { ++rewards; });
    run(seconds);
    auto close = button("ads", "close");
    ASSERT_TRUE(close);
    tap(*close);
    run(0.2);
    EXPECT_EQ(net().shown_ad(), nullptr);
  };
  watch(2.5);
  EXPECT_EQ(rewards, 0) << "closed before its end, a rewarded ad grants nothing";
  watch(5.2);
  EXPECT_EQ(rewards, 1) << "watched to the end, it grants once";

  // An ad that fails to open never pauses the game.
  net().config().show_error = true;
  std::shared_ptr<sdk::RewardedAd> ad;
  net().load_rewarded(kRewardedTestUnit, {}, [&](auto a, auto) { ad = a; });
  ASSERT_TRUE(run_until(3, [&] { return ad != nullptr; }));
  bool failed = false;
  ad->full_screen_failed.subscribe([&](sdk::AdError) { failed = true; });
  ad->show([&](sdk::Reward) { ++rewards; });
  EXPECT_FALSE(rt_->world().paused());
  run(0.1);
  EXPECT_TRUE(failed);
  EXPECT_EQ(net().shown_ad(), nullptr);
  EXPECT_FALSE(button("ads", "close"));
  EXPECT_EQ(rewards, 1);
}

TEST_F(WindowGame, HeldGasAcceleratesAndLettingGoStopsIt) {
  start({sdk::ConsentStatus::Obtained, 512, "Bus1_GamePlayScene"});
  if (IsSkipped()) return;
  Console console(*rt_);
  run(4);  // mode 1 level 1 opens with its cut-scene; wait for the objective
  bool closed = false;
  run_until(40, [&] { return closed = closed || console.execute("click /GamePlay/ObjectivePanel/CloseButton")["ran"] == true; });
  ASSERT_TRUE(closed) << "the objective panel opens after the cut-scene";
  run(1);
  ASSERT_EQ(console.execute("click /GamePlay/EngineButton")["ran"], true);
  run(0.5);
  auto* bus = rt_->world().find_first<VehicleController>();
  ASSERT_NE(bus, nullptr);
  // The gas pedal: bottom right, (-90, 120) from the corner at half scale.
  const float gas_x = kW - 45, gas_y = kH - 60;
  br::testing::push_mouse(SDL_MOUSEBUTTONDOWN, gas_x, gas_y);
  run(2);
  const float held = bus->speed_kmh();
  EXPECT_GT(held, 8) << "two seconds on the gas";
  EXPECT_FLOAT_EQ(bus->throttle(), 1);
  br::testing::push_mouse(SDL_MOUSEBUTTONUP, gas_x, gas_y);
  run(kFrame);
  EXPECT_FLOAT_EQ(bus->throttle(), 0) << "letting go lifts the pedal";
  const float released = bus->speed_kmh();
  run(1.5);
  EXPECT_LE(bus->speed_kmh(), released + 0.5f) << "no longer accelerating";
}

struct ConsentCase {
  const char* button;
  bool consented;
};

class WindowConsent : public WindowGame, public ::testing::WithParamInterface<ConsentCase> {};

TEST_P(WindowConsent, TheFormIsAnsweredByATapAndTheAnswerStored) {
  start({});
  if (IsSkipped()) return;
  auto& consent = rt_->services().consent();
  ASSERT_TRUE(run_until(3, [&] { return consent.form_showing(); })) << "a first-time player is asked";
  auto answer = button("consent", GetParam().button);
  ASSERT_TRUE(answer);
  ASSERT_TRUE(button("consent", "consent"));
  tap(*answer);
  run(0.1);
  EXPECT_FALSE(consent.form_showing());
  EXPECT_EQ(consent.consent_status(), sdk::ConsentStatus::Obtained);
  EXPECT_EQ(consent.consented(), GetParam().consented);
  std::ifstream in(consent.file());
  json stored = json::parse(in);
  EXPECT_EQ(stored["status"], 3);
  EXPECT_EQ(stored["consented"], GetParam().consented);
  EXPECT_FALSE(consent.answer_form()) << "a second answer finds no form";
  EXPECT_EQ(rt_->world().fault_count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, WindowConsent,
                         ::testing::Values(ConsentCase{"consent", true}, ConsentCase{"do not consent", false}),
                         [](const auto& info) { return std::string(info.param.consented ? "consent" : "decline"); });

}  // namespace
