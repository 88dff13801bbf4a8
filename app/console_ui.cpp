// The screen's commands. Headless there are no overlays and taps land on the reference
// 1280 x 720 layout of the authored UI.
#include "app/console_ui.h"

#include <memory>

#include "app/console.h"
#include "engine/ui/ui_tap.h"

namespace br {
namespace {

// Adds `tap` and `overlays`, which both take the screen anew on each call, so sizes and layers are
// those of that moment. A tap's words are checked against that screen's width and height, then
// routed through tap_at, and the reply tells what was hit and what ran.
json rect(const UiRect& r) { return json::array({r.x, r.y, r.w, r.h}); }

// Takes a pixel from 0 up to but not including `limit`: at width 1280, 1279 passes and 1280
// throws. The whole word must be a number, so "12px" fails with 2 of its 4 characters used. The
// range test is written as a negation so that NaN fails it too.
double coordinate(const std::string& s, const char* what, float limit) {
  std::size_t used = 0;
  double v = 0;
  try {
    v = std::stod(s, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != s.size() || !(v >= 0 && v < limit))
    throw std::runtime_error(std::string("tap ") + what + ": expected a pixel from 0 to below " +
                             std::to_string(static_cast<int>(limit)) + ", got '" + s + "'");
  return v;
}

}  // namespace

void add_ui_commands(Console& console, Runtime& rt) {
  // The console's own pointer: a tap never meets a press that the window's mouse holds.
  auto pointers = std::make_shared<UiPointers>();
  // The handler holds the shared pointer by value, so the pointer state carries over from one tap
  // to the next and lives as long as the command.
  console.add_command("tap X Y", {2, 2}, [&rt, pointers](const Console::Args& a) {
    const UiScreen screen = UiScreen::now(rt.world());
    const float x = static_cast<float>(coordinate(a[0], "X", screen.width));
    const float y = static_cast<float>(coordinate(a[1], "Y", screen.height));
    TapResult r = tap_at(rt.world(), screen, *pointers, x, y);
    return json{{"ok", true}, {"x", x}, {"y", y}, {"hit", r.hit.describe()}, {"ran", r.ran}};
  });
  console.add_command("overlays", {0, 0}, [&rt](const Console::Args&) {
    const UiScreen screen = UiScreen::now(rt.world());
    json layers = json::array();
    // Without overlays the list stays empty and `window` is false, which tells this case from a
    // window that has no layers now.
    if (screen.overlays) {
      for (const OverlayLayer& l : screen.overlays->layers()) {
        json covers = json::array(), buttons = json::array();
        for (const UiRect& r : l.covers) covers.push_back(rect(r));
        for (const auto& [name, r] : l.buttons) buttons.push_back({{"name", name}, {"rect", rect(r)}});
        layers.push_back({{"name", l.name}, {"covers", covers}, {"buttons", buttons}});
      }
    }
    return json{{"ok", true},
                {"window", screen.overlays != nullptr},
                {"width", screen.width},
                {"height", screen.height},
                {"layers", layers}};
  });
}

}  // namespace br
