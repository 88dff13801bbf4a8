// One frame of a fixture scene drawn offscreen in a real window (Xvfb, Mesa's software
// renderer): pixels where the known object, the label and the fill bar must be, the sky
// by day and by night, nothing of a hidden or a too-distant object; then taps and keys
// pushed through SDL reach a button and the world's input.
#include <SDL.h>
#include <gtest/gtest.h>

#include "app/console.h"
#include "app/runtime.h"
#include "app/window.h"
#include "engine/audio/audio_source.h"
#include "engine/render/material.h"
#include "engine/ui/text.h"
#include "tests/support/harness.h"
#include "tests/window/sdl_events.h"
#include "tests/window/test_display.h"
#include "tests/window/window_fixture.h"

using namespace br;

namespace {

using br::testing::kH;
using br::testing::kW;

bool near(std::array<int, 3> px, std::array<int, 3> want, int tolerance) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(px[static_cast<std::size_t>(i)] - want[static_cast<std::size_t>(i)]) > tolerance) return false;
  return true;
}

int count(const Pixels& px, int x0, int y0, int x1, int y1, bool (*match)(std::array<int, 3>)) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += match(px.at(x, y)) ? 1 : 0;
  return n;
}

bool yellow(std::array<int, 3> c) { return c[0] > 200 && c[1] > 200 && c[2] < 90; }
bool magenta(std::array<int, 3> c) { return c[0] > 150 && c[2] > 150 && c[1] < 90; }
bool green(std::array<int, 3> c) { return c[1] > 200 && c[0] < 60 && c[2] < 60; }

class WindowFrame : public br::testing::WindowTest {
 protected:
  void SetUp() override {
    require_display();
    if (IsSkipped()) return;
    rt_ = std::make_unique<Runtime>(window_options());
    std::string error;
    ASSERT_TRUE(rt_->boot_with(br::testing::source_dir() / "tests/fixtures/window/scenes/build.json", 0, error)) << error;
    rt_->frame();
    ASSERT_TRUE(open_window(error)) << error;
  }
  void push_key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  }

};

TEST_F(WindowFrame, DrawsTheSceneThroughTheLiveCameraAndTheUiOverIt) {
  Pixels px = window_->capture(kW, kH);
  ASSERT_EQ(px.width, kW);
  ASSERT_EQ(px.rgba.size(), static_cast<std::size_t>(kW * kH * 4));

  const SceneView& view = window_->last_view();
  ASSERT_NE(view.camera, nullptr);
  EXPECT_EQ(view.camera->object().name(), "Camera") << "the disabled camera of higher depth must not render";

  // The red box, in the middle of the view, with the hidden magenta box between them.
  Vec3 centre = project_to_pixels(view, rt_->world().find_path("/Target")->position(), kW, kH);
  auto target = px.at(static_cast<int>(centre.x), static_cast<int>(centre.y));
  EXPECT_GT(target[0], 120);
  EXPECT_LT(target[1], 50);
  EXPECT_LT(target[2], 50);
  EXPECT_EQ(count(px, 0, 0, kW, kH, magenta), 0) << "the hidden box and the box beyond the far clip are not drawn";

  // The sky straight up the top of the view is the skybox colour.
  EXPECT_TRUE(near(px.at(kW / 2, 2), {51, 128, 230}, 12));

  // The label's panel sits top-left at half scale (10..160 x 10..50); the label is yellow in it.
  EXPECT_TRUE(near(px.at(13, 13), {25, 25, 25}, 6)) << "the panel's own colour at its corner";
  EXPECT_GT(count(px, 10, 10, 160, 50, yellow), 80) << "the label 'READY' is drawn in its panel";
  EXPECT_EQ(count(px, 170, 0, kW, 60, yellow), 0);

  // The bar (5..205 x 330..350) is filled a quarter from the left.
  EXPECT_TRUE(green(px.at(30, 340)));
  EXPECT_FALSE(green(px.at(150, 340)));
}

TEST_F(WindowFrame, NightSkyDiffersFromDay) {
  auto day = window_->capture(kW, kH).at(kW / 2, 2);
  RenderSettings::of(rt_->world()).skybox = MaterialLibrary::of(rt_->world()).find("night");
  auto night = window_->capture(kW, kH).at(kW / 2, 2);
  EXPECT_TRUE(near(night, {5, 8, 26}, 8)) << night[0] << "," << night[1] << "," << night[2];
  EXPECT_FALSE(near(day, night, 40));
}

TEST_F(WindowFrame, TapOnTheButtonRunsItsCallsAndKeysReachTheInput) {
  auto* beep = rt_->world().find_path("/BeepSound")->get_component<AudioSource>();
  // The button: anchored bottom-right, centre at (640 - 55, 360 - 30) at half scale.
  br::testing::push_click(kW - 55, kH - 30);
  ASSERT_TRUE(window_->poll());
  EXPECT_EQ(beep->play_count(), 1);
  br::testing::push_click(20, 200);  // the scene: no button there
  ASSERT_TRUE(window_->poll());
  EXPECT_EQ(beep->play_count(), 1);

  push_key(SDL_SCANCODE_ESCAPE, true);
  push_key(SDL_SCANCODE_W, true);
  ASSERT_TRUE(window_->poll());
  EXPECT_TRUE(rt_->world().input().back_key);
  EXPECT_FLOAT_EQ(rt_->world().input().throttle, 1);
  rt_->frame();
  EXPECT_FALSE(rt_->world().input().back_key) << "a press lasts one frame";
  EXPECT_FLOAT_EQ(rt_->world().input().throttle, 1) << "a held key holds";
}

TEST_F(WindowFrame, ScreenshotWritesAPng) {
  auto file = dir_.path() / "shot.png";
  std::string error;
  ASSERT_TRUE(window_->save_png(file, error)) << error;
  std::ifstream in(file, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  EXPECT_FALSE(window_->save_png(dir_.path() / "missing-folder/shot.png", error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;

  Console console(*rt_);
  add_window_commands(console, *window_);
  auto named = dir_.path() / "from console.png";
  json reply = console.execute("screenshot " + named.string());
  EXPECT_EQ(reply["ok"], true) << reply.dump();
  EXPECT_EQ(reply["width"], kW);
  EXPECT_TRUE(std::filesystem::exists(named)) << "a name with a space is one file";
  EXPECT_EQ(console.execute("screenshot")["ok"], false);
  EXPECT_EQ(console.execute("screenshot /no/such/folder/x.png")["ok"], false);
}

}  // namespace
