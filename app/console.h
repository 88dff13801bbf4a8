// The automation console: one command line in, one JSON object out. Testers, bots and the
// scenario tests drive the game through this; it never throws and never crashes on input.
#pragma once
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

  // Other parts of the executable add their commands (physics, ads, window).
  using Handler = std::function<json(const std::vector<std::string>& args, const std::string& rest)>;
  void add_command(const std::string& name, std::string usage, Handler handler);

  // Target resolution shared with the added commands; throws std::runtime_error.
  Object& resolve_object(const std::string& target);
  // Describes an object the way `get` does.
  json describe(const Object& o) const;

 private:
  struct Command {
    std::string usage;
    Handler handler;
  };
  json run_frames(int n, double dt);
  Component* scene_instance(const std::string& type);
  json field_value(const std::string& script_field);

  Runtime& rt_;
  std::map<std::string, Command> commands_;
  bool quit_ = false;
};

}  // namespace br
