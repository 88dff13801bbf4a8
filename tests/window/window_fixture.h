// What the window tests share: a runtime of their own (own data directory, the real content)
// with its game window of kW x kH on the private test display; the window goes first.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/runtime.h"
#include "app/window.h"
#include "engine/core/log.h"
#include "tests/support/harness.h"
#include "tests/window/test_display.h"

namespace br::testing {

inline constexpr int kW = 640, kH = 360;  // half the reference size: reference pixels count half

class WindowTest : public ::testing::Test {
 protected:
  // Skips the test where no display can be started; callers return when IsSkipped().
  void require_display() {
    auto& display = TestDisplay::get();
    if (!display.ready()) GTEST_SKIP() << "window tests skipped: " << display.why_not();
    Log::set_echo(false);
  }
  RuntimeOptions window_options() const {
    RuntimeOptions o;
    o.data_dir = dir_.path();
    o.assets_dir = source_dir() / "assets";
    o.window = true;
    return o;
  }
  bool open_window(std::string& error) {
    WindowOptions w;
    w.width = kW;
    w.height = kH;
    window_ = std::make_unique<GameWindow>(*rt_, w);
    if (!window_->open(error)) return false;
    TestDisplay::keep_drivers_loaded();
    return true;
  }
  void TearDown() override {
    window_.reset();
    rt_.reset();
  }

  TempDir dir_;
  std::unique_ptr<Runtime> rt_;
  std::unique_ptr<GameWindow> window_;
};

}  // namespace br::testing
