// The autopilot player. It only does what a player can: tap buttons that are shown and
// enabled, and drive. Buttons are found by what they call (script, operation, argument), not
// by where the scene puts them. Route events are heard the way the bus hears them: a watcher
// on the player vehicle reports every marker it enters and every barrier or hurdle it hits.
#include "app/autoplay.h"

#include <fmt/format.h>

#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_tap.h"
#include "game/level/game_play.h"
#include "game/level/level_selection.h"
#include "game/route/hurdle.h"
#include "game/route/passenger_walker.h"
#include "game/route/path_follow.h"
#include "game/level/player_collision_control.h"
#include "game/state/saved_progress.h"
#include "game/state/selection.h"
#include "vehicle/autopilot.h"
#include "vehicle/vehicle_controller.h"

namespace br {
namespace {

constexpr const char* kMenuScene = "MainMenu";
constexpr double kMenuTimeout = 90;     // real seconds for boot and menu
constexpr double kLevelTimeout = 420;   // game seconds: above every level's time limit
constexpr double kSettle = 9;           // game seconds to collect completions after the end panel
constexpr double kSeatedPause = 1.5;    // wait this long after the last passenger sat down
constexpr double kEngineWait = 3.5;     // boarding walkers restart the engine 3 s after sitting

// Hears what the bus drives into, beside the registry's own reactions on the same object.
// It only notes what it heard; the player reports it between frames, so the game's frames
// do none of the player's work.
class RouteWatcher : public Script {
 public:
  enum class What { marker, opens, barrier, hurdle };
  struct Heard {
    What what;
    Ref<Object> object;
  };
  std::vector<Heard> heard;

  RouteWatcher() { heard.reserve(64); }

  void on_trigger_enter(Collider& other) override {
    Object& o = other.object();
    if (PlayerCollisionControl::reacts_to(o.tag())) heard.push_back({What::marker, Ref<Object>(&o)});
    else if (o.name() == "CityDoor" || o.name() == "BarrierGate") heard.push_back({What::opens, Ref<Object>(&o)});
  }
  void on_collision_enter(Collider& other) override {
    Object& o = other.object();
    if (o.tag() == "Barrier") heard.push_back({What::barrier, Ref<Object>(&o)});
    else if (o.get_component<Hurdle>()) heard.push_back({What::hurdle, Ref<Object>(&o)});
  }
};

class Autoplay {
 public:
  Autoplay(Runtime& rt, const AutoplayPlan& plan, std::ostream& out, const std::function<void()>& after_frame)
      : rt_(rt), out_(out), after_frame_(after_frame), mode_(plan.mode), level_(plan.level), car_(plan.car),
        lane_(plan.lane_offset) {}

  int run() {
    if (mode_ < 1 || mode_ > 3 || level_ < 1 || level_ > 15 || car_ < 1 || car_ > 4) {
      out_ << "autoplay: expected mode 1-3, level 1-15, vehicle 1-4\n";
      return 2;
    }
    out_ << fmt::format("autoplay: mode {} level {} with vehicle {}, {:+.1f} m from the centre line\n", mode_, level_, car_, lane_);
    open_level_and_vehicle();
    if (!through_the_menu()) return 2;
    const bool completed = play_the_level();
    summary();
    return completed ? 0 : 1;
  }

  // The level already on screen, from wherever it stands.
  int finish() {
    if (!in_scene(kGameplayScene)) return 0;
    // Driven already: a second pilot would fight the first.
    const PlayerCollisionControl* registry = rt_.world().state<Ref<PlayerCollisionControl>>().get();
    if (registry && registry->player && registry->player->get_component<Autopilot>()) return 0;
    level_start_ = now();
    play_the_level();
    return completions_;
  }

 private:
  // ---- clock and output ---------------------------------------------------------------------

  World& world() { return rt_.world(); }
  double now() const { return rt_.world().time().time; }
  void say(const std::string& line) { out_ << fmt::format("[{:7.2f}] {}\n", now() - level_start_, line); }
  void frame() {
    rt_.frame();
    report_route_events();
    clear_the_screen();
    if (after_frame_) after_frame_();
  }

  // In the window the consent form and a shown ad wait for the player: answer and close
  // them with a tap, as a player would (headless they end by themselves).
  void clear_the_screen() {
    const UiScreen screen = UiScreen::now(world());
    if (!screen.overlays) return;
    for (const OverlayLayer& l : screen.overlays->layers())
      for (const auto& [name, r] : l.buttons)
        if (name == "close" || name == "consent") {
          tap_at(world(), screen, pointers_, r.x + r.w / 2, r.y + r.h / 2);
          return;
        }
  }

  void report_route_events() {
    RouteWatcher* watcher = watcher_.get();
    if (!watcher) return;
    for (const RouteWatcher::Heard& h : watcher->heard) {
      const Object* o = h.object.get();
      const std::string name = o ? o->name() : "gone";
      switch (h.what) {
        case RouteWatcher::What::marker: say("route event: " + (o ? o->tag() : "?") + " (" + name + ")"); break;
        case RouteWatcher::What::opens: say("route event: " + name + " opens"); break;
        case RouteWatcher::What::barrier: say("route event: barrier hit (" + name + ")"); break;
        case RouteWatcher::What::hurdle: say("route event: hurdle hit"); break;
      }
    }
    watcher->heard.clear();
  }
  bool in_scene(const char* name) const { return rt_.scenes().active_name() == name; }

  // ---- buttons ------------------------------------------------------------------------------

  Button* button(const std::string& component, const std::string& operation, const json& argument = nullptr) {
    return shown_button(world(), component, operation, argument);
  }

  bool tap(const std::string& component, const std::string& operation, const json& argument = nullptr) {
    Button* b = button(component, operation, argument);
    return b && b->click();
  }

  // Runs frames until `done` holds, for at most `seconds` of real time.
  bool until(double seconds, const std::function<bool()>& done) {
    const double end = world().time().real_time + seconds;
    while (world().time().real_time < end && !world().quit_requested()) {
      if (done()) return true;
      frame();
    }
    return done();
  }

  // ---- the way in ---------------------------------------------------------------------------

  // A player reaches later levels by finishing earlier ones and drives a bought vehicle;
  // the demo opens the level and the vehicle in the saved settings instead, and says so.
  void open_level_and_vehicle() {
    Store& store = rt_.store();
    if (!level_open(store, mode_, level_)) {
      const char* key = progress_key(mode_);
      out_ << fmt::format("autoplay: opening level {}: \"{}\" {} -> {}\n", level_, key, store.get_int(key), level_);
      store.set_int(key, level_);
    }
    if (!vehicle_owned(store, car_)) {
      out_ << fmt::format("autoplay: vehicle {} counts as bought: \"{}\" -> 1\n", car_, ownership_key(car_));
      store.set_int(ownership_key(car_), 1);
    }
    store.save();
    coins_before_ = store.get_int(keys::coins);
  }

  bool step(const std::string& what, const std::function<bool()>& action, double seconds = 10) {
    if (until(seconds, action)) {
      frame();
      return true;
    }
    out_ << "autoplay: the menu did not offer: " << what << "\n";
    return false;
  }

  bool through_the_menu() {
    if (!until(kMenuTimeout, [&] { return in_scene(kMenuScene) && button("MainMenu", "MainMenuSelection", "play"); })) {
      out_ << "autoplay: the menu did not come up\n";
      return false;
    }
    out_ << "autoplay: menu: play\n";
    if (!step("play", [&] { return tap("MainMenu", "MainMenuSelection", "play"); })) return false;
    for (int c = 1; c < car_; ++c)
      if (!step("the next vehicle", [&] { return tap("MainMenu", "CarNumberIncrease"); })) return false;
    out_ << fmt::format("autoplay: menu: vehicle {}, select\n", car_);
    if (!step("select", [&] { return tap("MainMenu", "truckSelection", "select"); })) return false;
    static const char* modes[] = {"Outdoor", "Indoor", "ExtraDoor"};
    out_ << fmt::format("autoplay: menu: mode \"{}\"\n", modes[mode_ - 1]);
    if (!step(modes[mode_ - 1], [&] { return tap("MainMenu", "Modeselection", modes[mode_ - 1]); })) return false;
    // The level page shows behind the ad countdown; a player taps once it has gone.
    const std::string level_cmd = "Level" + std::to_string(level_);
    out_ << fmt::format("autoplay: menu: level \"{}\"\n", level_cmd);
    if (!step(level_cmd, [&] { return world().time().scale == 1 && tap("MainMenu", "LevelsSelection", level_cmd); }, 30))
      return false;
    if (!until(kMenuTimeout, [&] { return in_scene(kGameplayScene); })) {
      out_ << "autoplay: the gameplay scene did not load\n";
      return false;
    }
    level_start_ = now();
    const Selection& chosen = selection(world());
    say(fmt::format("level loaded: mode {} level {} vehicle {}", int(chosen.mode), int(chosen.level_no), int(chosen.car_number)));
    return true;
  }

  // ---- the level ----------------------------------------------------------------------------

  // Once the level is set up: the autopilot on the player's bus with the level's route, the
  // watcher beside it, and the passenger walkers of the scene to wait for.
  bool take_the_wheel() {
    PlayerCollisionControl* registry = world().state<Ref<PlayerCollisionControl>>().get();
    LevelSelection* setup = world().state<Ref<LevelSelection>>().get();
    if (!registry || !setup || !registry->player || !registry->player->active_in_hierarchy()) return false;
    Object& bus = *registry->player;
    const auto& levels = mode_ == 1 ? setup->levels : mode_ == 2 ? setup->levels_two : setup->levels_three;
    Object* content = at(levels, level_ - 1).get();
    Object* route = content ? content->find("DriveRoute") : nullptr;
    EditorPath* path = route ? route->get_component<EditorPath>() : nullptr;
    std::vector<Vec3> waypoints;
    if (path)
      for (const auto& wp : path->path_objs)
        if (wp) waypoints.push_back(wp->position());
    if (waypoints.empty()) say("the level has no drive route; the bus stays put");
    Autopilot& pilot = bus.add_component<Autopilot>();
    pilot.cruise_speed = mode_ == 2 ? 35 : 50;  // indoors, between barriers, a careful driver goes slower
    pilot.corner_speed = 10;  // a careful driver takes the turn within its lane
    pilot.deceleration = 1.5f;
    // The bus starts on the level's own driving line, beside the chosen line's first point:
    // it eases over along the first leg instead of turning to that point.
    std::vector<Vec3> line = offset_line(waypoints, static_cast<float>(lane_));
    if (line.size() > 1) line.erase(line.begin());
    pilot.set_route(std::move(line));
    pilot.obstacles = hazards();
    pilot_ = &pilot;
    watcher_ = &bus.add_component<RouteWatcher>();
    vehicle_ = bus.get_component<VehicleController>();
    body_ = bus.get_component<Rigidbody>();
    for (const auto& root : world().roots())
      root->visit([&](Object& o) {
        for (PassengerWalker* w : o.get_components<PassengerWalker>()) walkers_.push_back(w);
      });
    say(fmt::format("driving: {} waypoints, {} passenger walkers in the scene", pilot.waypoints.size(), walkers_.size()));
    return true;
  }

  // What a careful player steers round: hurdles and the markers that fail on a hurdle.
  std::vector<Obstacle> hazards() {
    std::vector<Obstacle> out;
    for (const auto& root : world().roots())
      root->visit([&](Object& o) {
        if (o.get_component<Hurdle>()) out.push_back({o.position(), 1.0f});
        else if (o.compare_tag("hurdle")) out.push_back({o.position(), 2.2f});
      });
    return out;
  }

  bool someone_walking() {
    for (const auto& w : walkers_)
      if (PassengerWalker* p = w.get(); p && p->enabled() && p->object().active_in_hierarchy() && p->walking()) return true;
    return false;
  }

  bool panel_shown(const Ref<Object>& panel) const { return panel && panel->active_in_hierarchy(); }

  bool play_the_level() {
    const double real_start = world().time().real_time;
    if (!until(10, [&] { return take_the_wheel(); })) {
      say("the player's bus never appeared");
      return false;
    }
    coins_ = rt_.store().get_int(keys::coins);
    while (!world().quit_requested()) {
      frame();
      if (!in_scene(kGameplayScene)) {
        say("left the gameplay scene");
        break;
      }
      watch_the_end();
      wait_for_passengers();
      // The end: the panel is up, and whoever was getting off has arrived and been paid for.
      if (ended_at_ >= 0 && now() - ended_at_ > kSettle && !boarding_) break;
      // Real time too: a paused game's clock stands still.
      if (now() - level_start_ > kLevelTimeout || world().time().real_time - real_start > kLevelTimeout) {
        say("the level did not end in time");
        break;
      }
      if (world().time().frame % 6 == 0) tap_what_a_player_would();
    }
    return completions_ > 0 && !failed_;
  }

  // Completions pay as they happen, so the store shows each one; a failure shows its panel.
  void watch_the_end() {
    const int c = rt_.store().get_int(keys::coins);
    if (c != coins_) {
      completions_ += (c - coins_) / kLevelReward;  // two in one frame pay twice
      say(fmt::format("level complete: +{} coins ({} in all)", c - coins_, c));
      coins_ = c;
      if (ended_at_ < 0) ended_at_ = now();
    }
    GamePlay* game = world().state<Ref<GamePlay>>().get();
    if (game && !failed_ && completions_ == 0 && panel_shown(game->level_fail_panel)) {
      failed_ = true;
      say("level failed");
      ended_at_ = now();
    }
  }

  // The bus waits, brakes on, until everybody walking has sat down or got off.
  void wait_for_passengers() {
    if (someone_walking()) last_walk_ = now();
    boarding_ = now() - last_walk_ < kSeatedPause;
    Autopilot* p = pilot_.get();
    if (!p || p->enabled() != boarding_) return;
    p->set_enabled(!boarding_);
    if (boarding_ && vehicle_) vehicle_->set_input(0, 0, 1);
  }

  void tap_what_a_player_would() {
    const double t = now();
    if (tap("Objective", "DisableObjective")) {
      say("objective panel closed");
      objective_closed_at_ = t;
      return;
    }
    Button* door = button("GamePlay", "DoorOpen");
    if (door && body_ && body_->is_kinematic() && door->click()) {
      say(fmt::format("door button pressed (press {})", ++presses_));
      return;
    }
    // The engine is started when the bus stands with its engine off and nobody is on the
    // move; after a stop the boarding walkers restart it themselves in most levels.
    const bool engine_off = vehicle_ && !vehicle_->engine_running();
    if (!engine_off || door || boarding_ || ended_at_ >= 0) {
      engine_off_since_ = -1;
      return;
    }
    if (engine_off_since_ < 0) engine_off_since_ = t;
    const double wait = t - objective_closed_at_ < kEngineWait ? 0.5 : kEngineWait;
    if (t - engine_off_since_ >= wait && tap("GamePlay", "EngineStartCalling")) {
      say("engine started");
      engine_off_since_ = -1;
    }
  }

  void summary() {
    Store& s = rt_.store();
    say(completions_ > 0 ? fmt::format("result: level completed ({} completion{})", completions_, completions_ == 1 ? "" : "s")
                         : "result: level not completed");
    out_ << fmt::format("saved coins: {} (+{})\n", s.get_int(keys::coins), s.get_int(keys::coins) - coins_before_);
    out_ << fmt::format("saved progress: levels {}, levels1 {}, levels2 {}\n", s.get_int(progress_key(1)),
                             s.get_int(progress_key(2)), s.get_int(progress_key(3)));
  }

  Runtime& rt_;
  std::ostream& out_;
  const std::function<void()>& after_frame_;
  UiPointers pointers_;
  int mode_, level_, car_;
  double lane_;
  double level_start_ = 0;
  int coins_before_ = 0;
  // The level as it goes
  int coins_ = 0, completions_ = 0, presses_ = 0;
  bool failed_ = false, boarding_ = false;
  double ended_at_ = -1, last_walk_ = -100, engine_off_since_ = -1, objective_closed_at_ = -100;
  Ref<Autopilot> pilot_;
  Ref<RouteWatcher> watcher_;
  Ref<VehicleController> vehicle_;
  Ref<Rigidbody> body_;
  std::vector<Ref<PassengerWalker>> walkers_;
};

}  // namespace

Button* shown_button(World& world, const std::string& component, const std::string& operation, const json& argument) {
  Button* found = nullptr;
  for (const auto& root : world.roots()) {
    root->visit([&](Object& o) {
      if (!o.active_in_hierarchy()) return Object::Walk::skip_children;
      for (Button* b : o.get_components<Button>()) {
        if (!b->can_click()) continue;
        for (const BoundCall& c : b->on_click)
          if (c.component == component && c.operation == operation && (argument.is_null() || c.argument == argument)) {
            found = b;
            return Object::Walk::stop;
          }
      }
      return Object::Walk::go_on;
    });
    if (found) break;
  }
  return found;
}

int run_autoplay(Runtime& rt, const AutoplayPlan& plan, const std::function<void()>& after_frame) {
  return Autoplay(rt, plan, std::cout, after_frame).run();
}

int finish_level(Runtime& rt, std::ostream& out, const std::function<void()>& after_frame) {
  const Selection& chosen = selection(rt.world());
  return Autoplay(rt, AutoplayPlan{chosen.mode, chosen.level_no, chosen.car_number}, out, after_frame).finish();
}

}  // namespace br
