// The busroute executable: the game headless or in a window, and the automation console.
#include <CLI/CLI.hpp>
#include <iostream>

#include "app/autoplay.h"
#include "app/console.h"
#include "app/console_physics.h"
#include "app/console_services.h"
#include "app/console_ui.h"
#include "app/monkey.h"
#include "app/window.h"
#include "app/runtime.h"
#include "engine/core/log.h"

using namespace br;

namespace {

// Parses the command line into one set of options, builds and boots a single Runtime from them,
// then hands it to one way of running: console, monkey, autopilot, window or headless. The options
// must be complete before the Runtime is built, and it must boot before anything drives it. A
// failed boot, a console window that won't open or an unknown analytics status ends the program
// with code 2.
int run_console(Runtime& rt, GameWindow* window) {
  Console console(rt);
  add_physics_commands(console, rt);
  add_service_commands(console, rt);
  add_ui_commands(console, rt);
  if (window) add_window_commands(console, *window);
  std::string line;
  // Quit is tested before reading, so after a quit command the loop ends without waiting for
  // another line.
  while (!console.quit_requested() && std::getline(std::cin, line)) {
    // Blank lines get no reply, so a client pairing replies with commands must not count them.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    // std::endl flushes, so a client on a pipe gets each reply before it sends the next command.
    std::cout << console.reply(line) << std::endl;
  }
  return 0;
}

int run_headless(Runtime& rt, double seconds) {
  const double dt = rt.options().frame_seconds;
  // Adding 0.5 rounds to the nearest whole frame: 1 second at 0.03 s a frame gives 33.3, then
  // 33.8, cut to 33. It also absorbs a quotient that floating point leaves just under a whole
  // number.
  const long frames = static_cast<long>(seconds / dt + 0.5);
  for (long i = 0; i < frames && !rt.world().quit_requested(); ++i) rt.frame();
  std::cout << "ran " << rt.world().time().frame << " frames (" << rt.world().time().real_time
            << " s); scene " << rt.scenes().active_name() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"busroute: drive a bus through short levels, stop for passengers, earn coins."};
  app.set_version_flag("--version", "busroute 0.1");
  RuntimeOptions opt;
  bool headless = false;
  double seconds = 30;
  std::string data_dir, assets_dir;
  std::string ad_init, consent, consent_form, analytics;

  // Called for the main app and both subcommands, binding the same variables each time, so these
  // options work before or after the subcommand's name. The variables are captured by reference
  // and must live until parsing is done.
  auto add_common = [&](CLI::App* a) {
    a->add_option("--data-dir", data_dir, "Where saved settings live (default $XDG_DATA_HOME/busroute)");
    a->add_option("--assets", assets_dir, "The assets folder (default: the one built in)");
    a->add_option("--start", opt.start_scene, "Start at this scene, after the boot scene's services are created");
    // 0 passes the check as well and stands for no choice; autoplay turns it into 1.
    a->add_option("--mode", opt.mode, "Current selection: mode 1 to 3")->check(CLI::Range(0, 3));
    a->add_option("--level", opt.level, "Current selection: level 1 to 15")->check(CLI::Range(0, 15));
    a->add_option("--car", opt.car, "Current selection: vehicle 1 to 4")->check(CLI::Range(0, 4));
    a->add_option("--seed", opt.seed, "Seed of the one random generator");
    a->add_option("--device-ram", opt.device_ram_mb, "Device memory in megabytes, as the ad manager sees it");
    // A reference into `opt`, so the numeric ad options and flags land there directly, while the
    // worded ones go through strings translated after parsing.
    auto& ads = opt.services.ads;
    a->add_option("--ad-init", ad_init, "How the ad network's initialisation completes: status or no-status")
        ->check(CLI::IsMember({"status", "no-status"}));
    a->add_option("--ad-fill", ads.fill, "Production ad units fill (true) or report no fill (false)");
    a->add_option("--ad-latency", ads.load_latency, "Ad load latency in real seconds");
    a->add_flag("--ad-load-error", ads.load_error, "Every ad load fails with a network error");
    a->add_flag("--ad-show-error", ads.show_error, "Every ad show fails");
    a->add_option("--ad-auto-close", ads.auto_close_seconds, "Headless: a shown full-screen ad closes itself after this (0: never)");
    a->add_option("--ad-close-delay", ads.close_delay_seconds, "Window: real seconds before a shown full-screen ad offers its close button")
        ->check(CLI::Range(0.0, 3600.0));
    a->add_option("--consent", consent, "Consent status stored before this run: unknown, not-required, required, obtained")
        ->check(CLI::IsMember({"unknown", "not-required", "required", "obtained"}));
    a->add_option("--consent-form", consent_form, "How the consent form ends: answer or error")
        ->check(CLI::IsMember({"answer", "error"}));
    // No list of allowed words here: the text is checked after parsing, where an unknown one ends
    // the program.
    a->add_option("--analytics", analytics, "What the analytics dependency check finds (Available, UnavailableMissing, ...)");
  };
  add_common(&app);
  app.add_flag("--headless", headless, "Run without a window at a fixed frame time");
  app.add_option("--seconds", seconds, "Headless: how many seconds of real time to run");
  bool autoplay = false;
  app.add_flag("--autoplay", autoplay,
               "The autopilot plays --mode/--level/--car (default 1/1/1) from the boot scene to the level's end, "
               "headless unless --window; exits 0 when the level was completed");
  AutoplayPlan plan;
  app.add_option("--lane-offset", plan.lane_offset,
                 "With --autoplay: the line the autopilot keeps to, metres right of the street's centre line "
                 "(negative: left of it; default 2, the right lane)");
  bool autoplay_window = false;
  // The console has its own `--window` with its own variable, so position matters: before the word
  // `console` the flag sets this one and opens no window for the console.
  app.add_flag("--window", autoplay_window, "With --autoplay: show the run in the game window");

  CLI::App* console = app.add_subcommand("console", "Automation console: one command per line on stdin, one JSON reply per line");
  add_common(console);
  WindowOptions window_options;
  add_window_flags(app, window_options);
  add_window_flags(*console, window_options);
  bool console_window = false;
  console->add_flag("--window", console_window, "Open the game window too (for the screenshot command)");

  CLI::App* monkey = app.add_subcommand("monkey", "Random taps, keys, driving, app switches and ad outcomes, checking invariants");
  add_common(monkey);
  long monkey_events = 1000;
  monkey->add_option("--events", monkey_events, "How many events (--seed seeds the monkey's choices too)");

  // Returns from main on a parse error, and also for --help and --version, so none of these builds
  // a Runtime.
  CLI11_PARSE(app, argc, argv);
  // Only values given replace those in `opt`; an empty string leaves the default standing.
  if (!data_dir.empty()) opt.data_dir = data_dir;
  if (!assets_dir.empty()) opt.assets_dir = assets_dir;
  // The parser admitted just two words, so whatever isn't "status" is "no-status". The consent
  // form below relies on the same.
  if (!ad_init.empty())
    opt.services.ads.init = ad_init == "status" ? sdk::AdNetworkConfig::InitOutcome::Status : sdk::AdNetworkConfig::InitOutcome::NoStatus;
  if (!consent.empty()) opt.services.consent.status = sdk::parse_consent_status(consent);
  if (!consent_form.empty())
    opt.services.consent.form = consent_form == "answer" ? sdk::ConsentConfig::FormOutcome::Answer : sdk::ConsentConfig::FormOutcome::Error;
  if (!analytics.empty()) {
    auto status = sdk::parse_dependency_status(analytics);
    if (!status) {
      std::cerr << "busroute: --analytics: unknown dependency status '" << analytics << "'\n";
      return 2;
    }
    opt.services.analytics.status = *status;
  }

  // The console comes first, then autoplay, and each opens a window only when asked: `--autoplay`
  // alone stays headless even with a display. A plain run takes a window if one is available, and
  // that is asked only when neither --headless nor the monkey rules it out.
  const bool windowed = console->parsed() ? console_window
                        : autoplay          ? autoplay_window
                                            : !headless && !monkey->parsed() && window_available();
  // Must precede the Runtime, which is built from these options.
  opt.window = windowed;
  Runtime rt(opt);
  std::string error;
  if (!rt.boot(error)) {
    std::cerr << "busroute cannot start: " << error << "\n";
    return 2;
  }
  if (console->parsed()) {
    // Declared after the Runtime, so it is destroyed first. The Console lives inside run_console
    // and is gone before the window its commands refer to. Without --window the pointer stays null
    // and the window commands aren't added.
    std::unique_ptr<GameWindow> window;
    if (windowed) {
      window = std::make_unique<GameWindow>(rt, window_options);
      if (!window->open(error)) {
        std::cerr << "busroute: " << error << "\n";
        return 2;
      }
    }
    return run_console(rt, window.get());
  }
  // Tested before autoplay, so the monkey wins when both are given. One seed serves both the
  // Runtime and the monkey's choices.
  if (monkey->parsed()) return run_monkey(rt, opt.seed, monkey_events);
  if (autoplay) {
    // Each 0 becomes 1 on its own: `--autoplay --level 5` plays mode 1, level 5, car 1.
    plan.mode = opt.mode ? opt.mode : 1, plan.level = opt.level ? opt.level : 1, plan.car = opt.car ? opt.car : 1;
    return windowed ? run_autoplay_in_window(rt, window_options, plan) : run_autoplay(rt, plan);
  }
  if (windowed) return run_window(rt, window_options);
  // Reached without --headless only when no window was available, so a headless run that was asked
  // for gives no warning.
  if (!headless) Log::warning("no display for a window; running headless");
  return run_headless(rt, seconds);
}
