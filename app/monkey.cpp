// The monkey drives the game only through what a player or the outside world can do, and
// checks what must always hold: coins never below 0; progress keys 0 or 2 to 10 and never
// falling; ownership keys only from absent to 1; the time scale 0 only while an ad
// countdown runs, and 1 again within a second after; no script fault.
#include "app/monkey.h"

#include <iostream>
#include <map>
#include <random>

#include "app/console.h"
#include "app/console_physics.h"
#include "app/console_services.h"
#include "app/runtime.h"
#include "engine/core/log.h"
#include "game/ads/ads_controller.h"

namespace br {
namespace {

class Monkey {
 public:
  Monkey(Runtime& rt, unsigned seed) : rt_(rt), console_(rt), rng_(seed), seed_(seed) {
    add_physics_commands(console_, rt_);
    add_service_commands(console_, rt_);
    faults_ = World::fault_count();
    snapshot();
  }

  bool event(long n) {
    // A player taps a scene only once it has drawn itself settled: its objects, and those its
    // set-up shows, have started.
    for (int i = 0; i < 10 && rt_.world().starts_pending(); ++i) rt_.frame();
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
        json list = console_.execute("buttons")["buttons"];
        if (list.is_array() && !list.empty()) {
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

  void snapshot() {
    for (const auto& [k, v] : rt_.store().all()) last_[k] = v;
  }

  bool fail(long n, const std::string& what) {
    std::cout << "monkey: seed " << seed_ << " event " << n << ": " << what << std::endl;
    return false;
  }

  bool check(long n) {
    Store& s = rt_.store();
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
    if (World::fault_count() != faults_) {
      std::string last;
      for (const auto& l : Log::history())
        if (l.level == LogLevel::error) last = l.text;
      return fail(n, "a script fault was logged: " + last);
    }
    return true;
  }

  Runtime& rt_;
  Console console_;
  std::mt19937 rng_;
  unsigned seed_;
  long faults_ = 0;
  std::map<std::string, int> last_;
  double paused_since_ = -1;
};

}  // namespace

int run_monkey(Runtime& runtime, unsigned seed, long events) {
  Monkey m(runtime, seed);
  for (long n = 1; n <= events; ++n)
    if (!m.event(n)) return 1;
  std::cout << "monkey: seed " << seed << ": " << events << " events, every invariant held" << std::endl;
  return 0;
}

}  // namespace br
