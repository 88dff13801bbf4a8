// The monkey drives the game only through what a player or the outside world can do, and
// checks what must always hold: coins never below 0; progress keys 0 or 2 to 10 and never
// falling; ownership keys only from absent to 1; the time scale 0 only while an ad
// countdown runs, and 1 again within a second after; no script fault. Besides random
// events it runs errands as a player with a goal would: in the menu it heads for a vehicle
// its coins can buy, or for an open level; in a level it lets the autopilot finish it, so
// coins are earned and spent and progress moves. Depends on the console, the autopilot
// player (app/autoplay.h) and the game's saved-progress rules.
#include "app/monkey.h"

#include <iostream>
#include <map>
#include <random>
#include <sstream>

#include "app/autoplay.h"
#include "app/console.h"
#include "app/console_physics.h"
#include "app/console_services.h"
#include "app/runtime.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "game/ads/ads_controller.h"
#include "game/state/saved_progress.h"

namespace br {
namespace {

class Monkey {
 public:
  Monkey(Runtime& rt, unsigned seed) : rt_(rt), console_(rt), rng_(seed), seed_(seed) {
    add_physics_commands(console_, rt_);
    add_service_commands(console_, rt_);
    faults_ = rt_.world().fault_count();
    snapshot();
  }

  bool event(long n) {
    // A player taps a scene only once it has drawn itself settled: its objects, and those its
    // set-up shows, have started.
    for (int i = 0; i < 10 && rt_.world().starts_pending(); ++i) rt_.frame();
    if (std::uniform_int_distribution<int>(0, kErrandOdds - 1)(rng_) == 0) return errand(n);
    act();
    const int frames = std::uniform_int_distribution<int>(1, 20)(rng_);
    for (int i = 0; i < frames; ++i) {
      rt_.frame();
      if (!check(n)) return false;
    }
    return true;
  }

 private:
  void act() {
    switch (std::uniform_int_distribution<int>(0, 9)(rng_)) {
      case 0: case 1: case 2: case 3: {
        const json shown = console_.execute("buttons");
        json list = json::array();
        for (const json& b : shown["buttons"])
          if (!quits(b)) list.push_back(b);
        if (!list.empty()) {
          auto i = std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(rng_);
          console_.execute("click " + list[i]["path"].get<std::string>());
        }
        break;
      }
      case 4: console_.execute("key escape"); break;
      case 5: {
        std::uniform_real_distribution<float> axis(-1, 1);
        console_.execute("drive " + std::to_string(axis(rng_)) + " " + std::to_string(axis(rng_)));
        break;
      }
      case 6: console_.execute(std::string("app ") + (coin() ? "background" : "foreground")); break;
      case 7: console_.execute(std::string("ads fill ") + (coin() ? "on" : "off")); break;
      case 8: console_.execute(std::string("ads load-error ") + (coin() ? "on" : "off")); break;
      default: console_.execute("ads close"); break;
    }
  }

  bool coin() { return std::uniform_int_distribution<int>(0, 1)(rng_) == 1; }

  // The exit dialog's yes: a player who quits ends the run, and a world asked to quit plays
  // no level to its end, so the monkey leaves that one button alone.
  static bool quits(const json& button) {
    for (const json& call : button["calls"])
      if (call.get<std::string>().find(R"(ExitSelection("yes"))") != std::string::npos) return true;
    return false;
  }

  // ---- errands ------------------------------------------------------------------------------

  bool errand(long n) {
    const std::string scene = rt_.scenes().active_name();
    if (scene == kGameplayScene) return finish_the_level(n);
    if (scene != "MainMenu") return true;
    const int car = car_to_buy();
    for (int step = 0; step < kErrandSteps && rt_.scenes().active_name() == "MainMenu"; ++step) {
      const bool tapped = car ? toward_purchase(car) : toward_a_level();
      if (!tapped) break;
      // The next panel settles (an ad countdown runs out) before the next tap.
      for (int i = 0; i < kSettleFrames && (i < 5 || rt_.world().time().scale == 0); ++i) {
        rt_.frame();
        if (!check(n)) return false;
      }
      if (car && owned(car)) return true;
    }
    // Chose a level: its scene loads after the menu's wait; then the autopilot plays it.
    for (int i = 0; i < kLoadFrames && rt_.scenes().active_name() == "MainMenu"; ++i) {
      rt_.frame();
      if (!check(n)) return false;
    }
    return rt_.scenes().active_name() == kGameplayScene ? finish_the_level(n) : true;
  }

  // The autopilot plays the level; then the end panel leads on to the next level or the
  // menu, where the next errand goes on.
  bool finish_the_level(long n) {
    bool held = true;
    std::ostringstream quiet;  // the autopilot's running commentary
    finish_level(rt_, quiet, [&] { held = held && check(n); });
    if (held && !(coin() && tap("GamePlay", "Next"))) tap("GamePlay", "Menu");
    return held;
  }

  // The cheapest vehicle not owned yet when the coins cover it; 0 otherwise.
  int car_to_buy() const {
    for (int car = 2; car <= 4; ++car)
      if (!owned(car)) return rt_.store().get_int(keys::coins) >= vehicle_price(car) ? car : 0;
    return 0;
  }
  bool owned(int car) const { return vehicle_owned(rt_.store(), car); }

  bool tap(const char* component, const char* operation, const json& argument = nullptr) {
    Button* b = shown_button(rt_.world(), component, operation, argument);
    return b && b->click();
  }
  // Into the showroom from the main panel, or one panel back toward it from elsewhere.
  bool back_to_the_showroom() {
    return tap("MainMenu", "MainMenuSelection", "play") || tap("MainMenu", "MainMenuSelection", "backfromsetting") ||
           tap("MainMenu", "ExitSelection", "no") || tap("MainMenu", "MainMenuSelection", "backfromlevel") ||
           tap("MainMenu", "MainMenuSelection", "backfrommodeselection");
  }
  int shown_car() { return console_.execute("field MainMenu.carNumber").value("value", 0); }

  bool toward_purchase(int car) {
    if (shown_button(rt_.world(), "MainMenu", "CarNumberIncrease") || shown_button(rt_.world(), "MainMenu", "BuyMethod")) {
      const int shown = shown_car();
      if (shown == car) return tap("MainMenu", "BuyMethod");
      return shown < car ? tap("MainMenu", "CarNumberIncrease") : tap("MainMenu", "CarNumberDecrease");
    }
    return back_to_the_showroom();
  }

  // The furthest step on the way to an open level: the level page, the mode page, the
  // showroom with an owned vehicle shown.
  bool toward_a_level() {
    const int mode = console_.execute("field MainMenu.mode").value("value", 0);
    std::vector<int> open;
    for (int level = 1; level <= 10; ++level)
      if (level_open(rt_.store(), mode, level)) open.push_back(level);
    if (!open.empty()) {
      const int level = open[std::uniform_int_distribution<std::size_t>(0, open.size() - 1)(rng_)];
      if (tap("MainMenu", "LevelsSelection", "Level" + std::to_string(level))) return true;
    }
    static const char* modes[] = {"Outdoor", "Indoor", "ExtraDoor"};
    if (tap("MainMenu", "Modeselection", modes[std::uniform_int_distribution<int>(0, 2)(rng_)])) return true;
    if (tap("MainMenu", "truckSelection", "select")) return true;
    if (shown_button(rt_.world(), "MainMenu", "BuyMethod")) return tap("MainMenu", "CarNumberDecrease");
    return back_to_the_showroom();
  }

  void snapshot() {
    for (const auto& [k, v] : rt_.store().all()) last_[k] = v;
  }

  bool fail(long n, const std::string& what) {
    std::cout << "monkey: seed " << seed_ << " event " << n << ": " << what << std::endl;
    return false;
  }

  bool check(long n) {
    Store& s = rt_.store();
    if (const int coins = s.get_int("coins"); coins > last_["coins"]) completions_ += (coins - last_["coins"]) / kLevelReward;
    if (s.get_int("coins") < 0) return fail(n, "coins fell below 0: " + std::to_string(s.get_int("coins")));
    for (const char* key : {"levels", "levels1", "levels2"}) {
      int v = s.get_int(key);
      if (v != 0 && (v < 2 || v > 10)) return fail(n, std::string(key) + " holds " + std::to_string(v));
      if (v < last_[key]) return fail(n, std::string(key) + " fell from " + std::to_string(last_[key]) + " to " + std::to_string(v));
    }
    for (const char* key : {"Bus_1", "Truck2", "Truck3"}) {
      bool had = last_.count(key) > 0;
      int v = s.get_int(key);
      if (s.has_key(key) && v != 1) return fail(n, std::string(key) + " holds " + std::to_string(v));
      if (had && !s.has_key(key)) return fail(n, std::string(key) + " was removed");
      if (!had && s.has_key(key)) ++purchases_;
    }
    snapshot();
    const Time& t = rt_.world().time();
    AdsController* ads = AdsController::instance(&rt_.world());
    const bool countdown = ads && ads->running_sequences() > 0;
    if (countdown || t.scale != 0) {
      paused_since_ = -1;
    } else if (paused_since_ < 0) {
      paused_since_ = t.real_time;
    } else if (t.real_time - paused_since_ > 1.0) {
      return fail(n, "the time scale stayed 0 for more than a second with no countdown running");
    }
    if (rt_.world().fault_count() != faults_) {
      std::string last;
      for (const auto& l : Log::history())
        if (l.level == LogLevel::error) last = l.text;
      return fail(n, "a script fault was logged: " + last);
    }
    return true;
  }

  static constexpr int kErrandOdds = 250;   // one event in this many is an errand
  static constexpr int kErrandSteps = 12;   // taps to reach a goal across the menu's panels
  static constexpr int kSettleFrames = 600;
  static constexpr int kLoadFrames = 600;   // the menu waits 2 s of game time, behind an ad countdown

  Runtime& rt_;
  Console console_;
  std::mt19937 rng_;
  unsigned seed_;
  long faults_ = 0;
  std::map<std::string, int> last_;
  double paused_since_ = -1;

 public:
  long completions_ = 0, purchases_ = 0;
};

}  // namespace

int run_monkey(Runtime& runtime, unsigned seed, long events) {
  Monkey m(runtime, seed);
  for (long n = 1; n <= events; ++n)
    if (!m.event(n)) return 1;
  std::cout << "monkey: seed " << seed << ": " << events << " events, " << m.completions_ << " completions, " << m.purchases_
            << " purchases, every invariant held" << std::endl;
  return 0;
}

}  // namespace br
