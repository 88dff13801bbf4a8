// The automation console: one command line in, one JSON object out. Testers, bots and the
// scenario tests drive the game through this; it never throws and never crashes on input.
// Commands form one table: each row is a usage line, how many words it takes, and a handler.
#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "engine/scene/registry.h"

namespace br {

class Console {
 public:
  explicit Console(Runtime& runtime);

  // Runs one command line; always returns {"ok": true, ...} or {"ok": false, "error": ...}.
  json execute(const std::string& line);
  // The reply as the one line `busroute console` writes; bytes of the input that are not
  // UTF-8 (echoed in errors, keys, names) are replaced, as JSON text cannot carry them.
  std::string reply(const std::string& line);
  bool quit_requested() const { return quit_; }

  // What a handler gets: the words after the command's name, already counted against its
  // usage, and the text after the name for commands whose last word takes the rest of the line.
  struct Args {
    std::vector<std::string> words;
    std::string rest;  // trimmed
    std::size_t size() const { return words.size(); }
    bool empty() const { return words.empty(); }
    const std::string& operator[](std::size_t i) const { return words[i]; }
  };
  using Handler = std::function<json(const Args& args)>;
  // How many words follow the name; a command that reads Args::rest takes any number.
  struct Arity {
    std::size_t min = 0, max = 0;
  };
  static constexpr std::size_t kAnyWords = static_cast<std::size_t>(-1);
  // Other parts of the executable add their commands (physics, ads, window). `usage` is the
  // command's name followed by its words ("frames N [DT]"); a wrong count of words gets
  // "usage: " + usage.
  void add_command(std::string usage, Arity arity, Handler handler);

  // A number typed on the console and the range it must fall in. `expected` says the range
  // in replies; a '{}' in it stands for the text typed.
  struct NumberRule {
    double lo, hi;
    bool above_lo;  // lo itself is out of range
    bool whole;
    const char* expected;
  };
  // Parses `text` as a number within `rule`; `what` names it in the error. NaN is out of
  // every range, so what passes converts to an integer safely when the rule is whole.
  static double number(const std::string& text, const char* what, const NumberRule& rule);

  // Target resolution shared with the added commands; throws std::runtime_error.
  Object& resolve_object(const std::string& target);
  // Describes an object the way `get` does.
  json describe(const Object& o) const;

 private:
  struct Command {
    std::string usage;
    Arity arity;
    Handler handler;
  };
  void add_engine_commands();
  // One function per command of the engine layer.
  json frames_command(const Args& a);
  json advance_command(const Args& a);
  json get_command(const Args& a);
  json field_command(const Args& a);
  json set_command(const Args& a);
  json invoke_command(const Args& a);
  json click_command(const Args& a);
  json buttons_command(const Args& a);
  json find_command(const Args& a);
  json key_command(const Args& a);
  json prefs_command(const Args& a);
  json pref_command(const Args& a);
  json setpref_command(const Args& a);
  json delpref_command(const Args& a);
  json log_command(const Args& a);
  json scene_command(const Args& a);
  json quit_command(const Args& a);
  json run_frames(int n, double dt);
  Component* scene_instance(const std::string& type);
  json field_value(const std::string& script_field);

  Runtime& rt_;
  std::map<std::string, Command> commands_;
  bool quit_ = false;
};

// The console's limits, in one place: every number a command takes is checked against one of these.
namespace console_limits {
inline constexpr Console::NumberRule frame_count{0, 10'000'000, false, true, "a whole number from 0"};
inline constexpr Console::NumberRule frame_seconds{0, 10, false, false, "seconds from 0 to 10"};
inline constexpr Console::NumberRule advance_seconds{0, 100'000, false, false, "0 to 100000"};
inline constexpr Console::NumberRule advance_step{0, 10, true, false, "seconds above 0, at most 10"};
inline constexpr Console::NumberRule index{0, 1e9, false, true, "a whole index from 0"};
inline constexpr Console::NumberRule axis{-1, 1, false, false, "a number from -1 to 1, got '{}'"};
inline constexpr Console::NumberRule store_value{-2147483648.0, 2147483647.0, false, true, "a 32-bit whole number, got '{}'"};
}  // namespace console_limits

}  // namespace br
