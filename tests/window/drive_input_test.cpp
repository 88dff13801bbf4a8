// Keyboard and controller events into the world's input, without a window; and the
// benchmark's percentiles.
#include <gtest/gtest.h>

#include "app/window.h"
#include "app/window_input.h"

using namespace br;

namespace {

// Feeds hand-made SDL events to DriveInput and checks what reaches the world's Input. One-shot
// presses such as the horn are set as soon as handle() sees the event, while handle() only
// remembers held keys, sticks and triggers until apply() turns them into throttle, steering and
// brake. The event builders zero the whole event first, so fields they don't set have a known
// value. The last test is separate and checks the percentiles computed from a list of frame times.
SDL_Event key(SDL_Scancode sc, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = sc;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

SDL_Event axis(SDL_GameControllerAxis a, Sint16 v) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = static_cast<Uint8>(a);
  e.caxis.value = v;
  return e;
}

SDL_Event pad_button(SDL_GameControllerButton b, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.button = static_cast<Uint8>(b);
  return e;
}

TEST(DriveInput, PressesAreOneShotAndNamedKeysMapToThem) {
  struct Case {
    SDL_Event event;
    // A pointer to member lets one loop check a different flag of Input for each event.
    bool Input::*press;
  };
  const Case cases[] = {
      {key(SDL_SCANCODE_ESCAPE, true), &Input::back_key},
      {key(SDL_SCANCODE_AC_BACK, true), &Input::back_key},
      {key(SDL_SCANCODE_C, true), &Input::next_view},
      {key(SDL_SCANCODE_H, true), &Input::horn},
      {pad_button(SDL_CONTROLLER_BUTTON_B, true), &Input::back_key},
      {pad_button(SDL_CONTROLLER_BUTTON_Y, true), &Input::next_view},
      {pad_button(SDL_CONTROLLER_BUTTON_X, true), &Input::horn},
  };
  for (const Case& c : cases) {
    DriveInput d;
    Input in;
    d.handle(c.event, in);
    EXPECT_TRUE(in.*c.press);
  }
  DriveInput d;
  Input in;
  d.handle(key(SDL_SCANCODE_ESCAPE, true, true), in);
  EXPECT_FALSE(in.back_key) << "a key's auto-repeat is not a new press";
  d.handle(key(SDL_SCANCODE_ESCAPE, false), in);
  EXPECT_FALSE(in.back_key);
}

TEST(DriveInput, HeldKeysAndSticksDriveAndOnlyChangesAreWritten) {
  DriveInput d;
  Input in;
  in.throttle = 0.4f;  // the autopilot's
  // No control has been touched yet, so apply() must not write its own zeros over the 0.4.
  d.apply(in);
  EXPECT_FLOAT_EQ(in.throttle, 0.4f) << "untouched controls leave other drivers' input alone";

  d.handle(key(SDL_SCANCODE_W, true), in);
  d.handle(key(SDL_SCANCODE_LEFT, true), in);
  d.handle(key(SDL_SCANCODE_SPACE, true), in);
  d.apply(in);
  EXPECT_FLOAT_EQ(in.throttle, 1);
  EXPECT_FLOAT_EQ(in.steer, -1);
  EXPECT_FLOAT_EQ(in.brake, 1);
  // Both throttle keys are down before one is released, which shows that keys are remembered one
  // by one and not as a single throttle state.
  d.handle(key(SDL_SCANCODE_UP, true), in);
  d.handle(key(SDL_SCANCODE_W, false), in);
  d.apply(in);
  EXPECT_FLOAT_EQ(in.throttle, 1) << "the arrow still holds it";
  d.handle(key(SDL_SCANCODE_UP, false), in);
  d.handle(key(SDL_SCANCODE_S, true), in);
  d.handle(key(SDL_SCANCODE_LEFT, false), in);
  d.handle(key(SDL_SCANCODE_SPACE, false), in);
  d.apply(in);
  EXPECT_FLOAT_EQ(in.throttle, -1);
  EXPECT_FLOAT_EQ(in.steer, 0);
  EXPECT_FLOAT_EQ(in.brake, 0);

  DriveInput pad;
  Input p;
  // 3000 of 32767 is about 9% of the stick's travel, which must read as exactly zero.
  pad.handle(axis(SDL_CONTROLLER_AXIS_LEFTX, 3000), p);  // inside the dead zone
  pad.handle(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767), p);
  pad.handle(pad_button(SDL_CONTROLLER_BUTTON_A, true), p);
  pad.apply(p);
  EXPECT_FLOAT_EQ(p.steer, 0);
  EXPECT_FLOAT_EQ(p.throttle, 1);
  EXPECT_FLOAT_EQ(p.brake, 1);
  pad.handle(axis(SDL_CONTROLLER_AXIS_LEFTX, 32767), p);
  pad.handle(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767), p);
  // The right trigger sent no release and still counts as 1, so the left one brings the sum to 1 -
  // 1 = 0.
  pad.apply(p);
  EXPECT_FLOAT_EQ(p.steer, 1);
  EXPECT_FLOAT_EQ(p.throttle, 0) << "the left trigger reverses against the right";
}

TEST(FrameTimes, PercentilesByNearestRank) {
  std::vector<double> ms;
  for (int i = 1; i <= 100; ++i) ms.push_back(101 - i);  // unsorted
  FrameTimes t = frame_time_percentiles(ms);
  EXPECT_EQ(t.frames, 100u);
  // Nearest rank picks a value from the list: rank 50 of 100 is 50, where averaging the two middle
  // values would give 50.5.
  EXPECT_DOUBLE_EQ(t.median, 50);
  EXPECT_DOUBLE_EQ(t.p90, 90);
  EXPECT_DOUBLE_EQ(t.p99, 99);
  EXPECT_DOUBLE_EQ(t.max, 100);
  EXPECT_EQ(frame_time_percentiles({}).frames, 0u);
  // With a single frame, every percentile falls on that frame.
  EXPECT_DOUBLE_EQ(frame_time_percentiles({7}).p99, 7);
}

}  // namespace
