// Touch controls in a real window (Xvfb): a held button acts until it is let go, a rotary
// wheel turns with the finger and springs back, two fingers work at once, and a panel over
// a button takes its taps, for the window, the console's `click`, `tap` and `buttons` alike.
#include <gtest/gtest.h>

#include "app/console.h"
#include "app/console_ui.h"
#include "app/runtime.h"
#include "app/window.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/slider.h"
#include "tests/support/harness.h"
#include "tests/window/sdl_events.h"
#include "tests/window/test_display.h"
#include "tests/window/window_fixture.h"
#include "vehicle/on_screen_buttons.h"

using namespace br;
using br::testing::push_finger;
using br::testing::push_mouse;

namespace {

using br::testing::kH;
using br::testing::kW;
constexpr int kControlsScene = 4;
// Where the fixture's controls sit in window pixels.
constexpr float kGasX = 585, kGasY = 315;
// The wheel's centre. The tests keep the finger 50 pixels from it and change only the angle, which
// is what turns the wheel.
constexpr float kWheelX = 80, kWheelY = 280;
constexpr float kBeepX = 320, kBeepY = 180;

class WindowControls : public br::testing::WindowTest {
 protected:
  // A skip inside require_display returns from that helper alone, so IsSkipped must be checked
  // before going on. The runtime has to exist before open_window, which builds the window on it.
  void SetUp() override {
    require_display();
    if (IsSkipped()) return;
    rt_ = std::make_unique<Runtime>(window_options());
    std::string error;
    ASSERT_TRUE(rt_->boot_with(br::testing::source_dir() / "tests/fixtures/window/scenes/build.json", kControlsScene,
                               error))
        << error;
    rt_->frame();
    ASSERT_TRUE(open_window(error)) << error;
    // Borrowed from the world, so it is valid only until TearDown destroys the runtime.
    pedals_ = rt_->world().find_path("/Pedals")->get_component<OnScreenButtons>();
  }
  // Polling comes first so that events pushed beforehand are acted on in this same frame. A failed
  // poll leaves this helper early but does not by itself end the calling test.
  void poll_and_frame() {
    ASSERT_TRUE(window_->poll());
    rt_->frame();
  }

  OnScreenButtons* pedals_ = nullptr;
};

TEST_F(WindowControls, HeldGasActsUntilReleasedEvenWhenTheFingerSlidesOff) {
  push_mouse(SDL_MOUSEBUTTONDOWN, kGasX, kGasY);
  poll_and_frame();
  EXPECT_TRUE(pedals_->gas()) << "pressing the gas holds it";
  // No events are pushed during these frames, so the hold has to be remembered state rather than
  // something repeated input keeps alive.
  for (int i = 0; i < 30; ++i) poll_and_frame();
  EXPECT_TRUE(pedals_->gas()) << "held, it stays down frame after frame";
  push_mouse(SDL_MOUSEMOTION, 300, 60);
  poll_and_frame();
  EXPECT_TRUE(pedals_->gas()) << "sliding off does not let go";
  push_mouse(SDL_MOUSEBUTTONUP, 300, 60);
  poll_and_frame();
  EXPECT_FALSE(pedals_->gas()) << "letting go anywhere releases it";
}

TEST_F(WindowControls, TwoFingersSteerAndHoldTheGasAndTheWheelSpringsBack) {
  auto* wheel = rt_->world().find_path("/Canvas/Wheel")->get_component<Slider>();
  // Both fingers go down before a single poll, and their ids, 1 and 2, keep the two holds apart.
  // SDL gives touch positions as fractions of the window, hence the size passed with the pixels.
  push_finger(SDL_FINGERDOWN, 1, kGasX, kGasY, kW, kH);
  push_finger(SDL_FINGERDOWN, 2, kWheelX, kWheelY - 50, kW, kH);  // the wheel's top
  poll_and_frame();
  EXPECT_TRUE(pedals_->gas());
  EXPECT_FLOAT_EQ(wheel->value(), 0) << "grabbing the wheel does not turn it";
  // An eighth of a turn to the right is half the lock.
  push_finger(SDL_FINGERMOTION, 2, kWheelX + 50 * 0.7071f, kWheelY - 50 * 0.7071f, kW, kH);
  poll_and_frame();
  // The finger went from the top to 45 degrees right of it; full lock is 90 degrees, so the value
  // is 45 / 90. The tolerance covers the rounded 0.7071.
  EXPECT_NEAR(wheel->value(), 0.5f, 0.02f);
  EXPECT_NEAR(pedals_->wheel(), 0.5f, 0.02f);
  push_finger(SDL_FINGERMOTION, 2, kWheelX - 50, kWheelY, kW, kH);  // a quarter turn left
  poll_and_frame();
  // The angle counts from where the wheel was grabbed, not from the last move: the left side is 90
  // degrees back from the top, exactly the full lock of -1.
  EXPECT_FLOAT_EQ(wheel->value(), -1);
  push_finger(SDL_FINGERUP, 2, kWheelX - 50, kWheelY, kW, kH);
  poll_and_frame();
  EXPECT_FLOAT_EQ(wheel->value(), 0) << "let go, the wheel springs back";
  EXPECT_FLOAT_EQ(pedals_->wheel(), 0);
  EXPECT_TRUE(pedals_->gas()) << "the other finger still holds the gas";
  push_finger(SDL_FINGERUP, 1, kGasX, kGasY, kW, kH);
  poll_and_frame();
  EXPECT_FALSE(pedals_->gas());
}

TEST_F(WindowControls, APanelOverAButtonTakesEveryKindOfTap) {
  auto* beep = rt_->world().find_path("/BeepSound")->get_component<AudioSource>();
  Console console(*rt_);
  add_ui_commands(console, *rt_);
  // Asks the console anew at each call, since the answer changes as the cover is switched on and
  // off.
  auto listed = [&] {
    const json reply = console.execute("buttons");
    bool found = false;
    for (const auto& b : reply["buttons"]) found = found || b["path"] == "/Canvas/Beep";
    return found;
  };
  ASSERT_TRUE(listed());

  rt_->world().find_path("/Cover")->set_active(true);
  br::testing::push_click(kBeepX, kBeepY);
  poll_and_frame();
  EXPECT_EQ(beep->play_count(), 0) << "the window's tap lands on the cover";
  json click = console.execute("click /Canvas/Beep");
  EXPECT_EQ(click["ok"], true) << click.dump();
  // `ok` says the command was carried out, `ran` whether a button's calls were. A covered button
  // gives true and false, with `hit` naming what took the tap.
  EXPECT_EQ(click["ran"], false);
  EXPECT_EQ(click["hit"], "/Cover/Backdrop");
  json tap = console.execute("tap 320 180");
  EXPECT_EQ(tap["hit"], "/Cover/Backdrop") << tap.dump();
  EXPECT_EQ(tap["ran"], false);
  EXPECT_FALSE(listed()) << "`buttons` lists only what a tap reaches";
  EXPECT_EQ(beep->play_count(), 0);

  rt_->world().find_path("/Cover")->set_active(false);
  EXPECT_EQ(console.execute("click /Canvas/Beep")["ran"], true);
  EXPECT_EQ(console.execute("tap 320 180")["ran"], true);
  br::testing::push_click(kBeepX, kBeepY);
  poll_and_frame();
  // One play each from the console's click, the console's tap and the window's click; the covered
  // attempts added none.
  EXPECT_EQ(beep->play_count(), 3);

  // Taps beside everything, and outside the window, do nothing and fault nothing.
  EXPECT_EQ(console.execute("tap 5 5")["hit"], "scene");
  // Columns run from 0 to 639, so 640 is the first one outside the window. Such a position is
  // refused, as is one that is not a number, whereas a tap on empty scene is a valid command that
  // hits no UI.
  EXPECT_EQ(console.execute("tap 640 10")["ok"], false);
  EXPECT_EQ(console.execute("tap -1 10")["ok"], false);
  EXPECT_EQ(console.execute("tap x 10")["ok"], false);
  EXPECT_EQ(rt_->world().fault_count(), 0);
}

}  // namespace
