// Console commands over the runtime. Targets: "/Root/Child" object paths, or
// "Script.field" / "Script.field[i]" (what a field of the scene's Script refers to),
// each optionally followed by "/0" (child index) or "/Name" steps.
#include "app/console.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_tap.h"

namespace br {
namespace {

// Splits on whitespace with no quoting, so a path or name holding a space becomes several words. A
// blank line gives an empty vector, which execute() must rule out before it looks at words[0].
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// The text after the first `skip` words.
std::string rest_after(const std::string& line, std::size_t skip) {
  // Each round steps over blanks and then over one word; if the line runs out at either point,
  // nothing follows and the result is empty. For "Door.label  two  words" with skip 1 it returns
  // "two  words", keeping the inner spacing that split() loses.
  std::size_t pos = 0;
  for (std::size_t i = 0; i < skip; ++i) {
    pos = line.find_first_not_of(" \t", pos);
    if (pos == std::string::npos) return "";
    pos = line.find_first_of(" \t", pos);
    if (pos == std::string::npos) return "";
  }
  pos = line.find_first_not_of(" \t", pos);
  if (pos == std::string::npos) return "";
  // Trailing line ends are trimmed with the blanks, so a "\r" left by the sender does not become
  // part of a value.
  auto end = line.find_last_not_of(" \t\r\n");
  return line.substr(pos, end - pos + 1);
}

// Takes the body by value and adds the success mark to it. The opposite, "ok": false with an error
// text, is built only in execute(), so handlers report failure by throwing.
json ok(json body = json::object()) {
  body["ok"] = true;
  return body;
}

json vec(Vec3 v) { return json::array({v.x, v.y, v.z}); }

// A value typed on the console: JSON when it parses, otherwise the text itself.
json loose_value(const std::string& text) {
  // No text becomes null, which set refuses and invoke hands on as a missing argument.
  if (text.empty()) return nullptr;
  // With exceptions off, a failed parse comes back as a discarded value. So 12 is a number, true a
  // boolean, hello the string "hello", and "12" typed with its quotes a string.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) return text;
  return j;
}

// A write that did not reach the disk is not acknowledged; the value stays in memory and the
// store retries it at every frame's end.
void saved_or_throw(Store& store, const char* command) {
  if (!store.save())
    throw std::runtime_error(std::string(command) + ": not saved (" + store.save_error() +
                             "); kept in memory, saving is retried every frame");
}

}  // namespace

Console::Console(Runtime& runtime) : rt_(runtime) { add_engine_commands(); }

// The engine layer's commands; physics, services and the window add theirs beside these.
void Console::add_engine_commands() {
  using Run = json (Console::*)(const Args&);
  // One command: the first word of `usage` is also the name it is called by, and `arity` counts
  // the words after that name.
  struct Row {
    const char* usage;
    Arity arity;
    Run run;
  };
  // Commands whose last part may hold spaces take kAnyWords and read it from the raw text; with a
  // fixed upper count, such a value would be turned away as bad usage.
  static const Row rows[] = {
      {"frames N [DT]", {1, 2}, &Console::frames_command},
      {"advance SECONDS [DT]", {1, 2}, &Console::advance_command},
      {"get TARGET", {1, 1}, &Console::get_command},
      {"field Script.field", {1, 1}, &Console::field_command},
      {"set Script.field VALUE", {2, kAnyWords}, &Console::set_command},
      {"invoke Script.Operation [ARG]", {1, kAnyWords}, &Console::invoke_command},
      {"click TARGET", {1, 1}, &Console::click_command},
      {"buttons", {0, 0}, &Console::buttons_command},
      {"find TAG", {1, 1}, &Console::find_command},
      {"key escape", {1, 1}, &Console::key_command},
      {"prefs", {0, 0}, &Console::prefs_command},
      {"pref KEY", {1, 1}, &Console::pref_command},
      {"setpref KEY VALUE", {2, 2}, &Console::setpref_command},
      {"delpref KEY", {1, 1}, &Console::delpref_command},
      {"log", {0, 0}, &Console::log_command},
      {"scene", {0, 0}, &Console::scene_command},
      {"quit", {0, 0}, &Console::quit_command},
  };
  // Each handler keeps `this`, so the stored commands work only while this Console stays alive at
  // the same address.
  for (const Row& r : rows) add_command(r.usage, r.arity, [this, run = r.run](const Args& a) { return (this->*run)(a); });
}

json Console::frames_command(const Args& a) {
  // number() has checked range and form by the time the value is cast to int below.
  const double n = number(a[0], "frames N", console_limits::frame_count);
  const double dt = a.size() > 1 ? number(a[1], "frames DT", console_limits::frame_seconds) : rt_.options().frame_seconds;
  return run_frames(static_cast<int>(n), dt);
}

json Console::advance_command(const Args& a) {
  const double s = number(a[0], "advance SECONDS", console_limits::advance_seconds);
  const double dt = a.size() > 1 ? number(a[1], "advance DT", console_limits::advance_step) : rt_.options().frame_seconds;
  // Counts the frames before running any, so a request that is too long changes nothing. The step
  // is the smaller of DT and the engine's cap, as a longer frame advances the clock only by the
  // cap: 10 seconds at 0.02, with a cap no lower than that, count as 500 frames.
  if (s / std::min(dt, static_cast<double>(Time::kMaxFrame)) > console_limits::frame_count.hi)
    throw std::runtime_error(fmt::format("advance: more than {} frames; use a longer DT", static_cast<long>(console_limits::frame_count.hi)));
  // Frames longer than the engine's cap count only the cap, so run until the clock says so,
  // and stop should a DT below the clock's resolution leave it where it was.
  const Time& clock = rt_.world().time();
  // The small allowance absorbs rounding: ten additions of 0.1 in doubles come to
  // 0.9999999999999999, and without it a request for 1 second could run an eleventh frame.
  const double target = clock.real_time + s - 1e-9;
  while (clock.real_time < target && !rt_.world().quit_requested()) {
    const double before = clock.real_time;
    rt_.frame(dt);
    if (clock.real_time == before) break;
  }
  // Zero frames: this call only builds the same clock and scene reply that `frames` gives.
  return run_frames(0, dt);
}

json Console::get_command(const Args& a) { return ok(describe(resolve_object(a[0]))); }

json Console::field_command(const Args& a) { return ok({{"value", field_value(a[0])}}); }

json Console::set_command(const Args& a) {
  auto dot = a[0].find('.');
  if (dot == std::string::npos) throw std::runtime_error("expected Script.field, got '" + a[0] + "'");
  std::string type = a[0].substr(0, dot), name = a[0].substr(dot + 1);
  // a.rest still begins with Script.field, so one word is skipped; the remainder is the value,
  // spaces included.
  json value = loose_value(rest_after(a.rest, 1));
  // Null, arrays and objects are turned away here, before any field is looked up.
  if (!value.is_number() && !value.is_boolean() && !value.is_string())
    throw std::runtime_error("set takes a number, true/false or a string");
  const TypeInfo* info = Registry::get().find(type);
  if (!info) throw std::runtime_error("unknown script type '" + type + "'");
  try {
    // Static fields come first and are set on the world, so they work even when no object in the
    // scene carries the script.
    if (const StaticField* sf = info->static_field(name)) {
      sf->set(rt_.world(), value);
      // The value is read back instead of echoed, so the reply shows what the field holds after
      // the write.
      return ok({{"value", sf->get(rt_.world())}});
    }
    const FieldInfo* f = info->field(name);
    if (!f) throw std::runtime_error(type + " has no field '" + name + "'");
    Component* c = scene_instance(type);
    // loose_value() has already turned 12 or true into a number or boolean; a string field gets
    // the text form back. Typing 1.50 therefore stores "1.5", while "1.50" in quotes is kept
    // exactly.
    if (f->kind == FieldKind::String && !value.is_string()) value = value.dump();
    ValueContext ctx;
    ctx.find_material = MaterialLibrary::of(rt_.world()).finder();
    f->set(*c, value, ctx);
    return ok({{"value", f->get(*c)}});
  } catch (const FieldError& e) {
    // The field error is given the target's name, so the reply says which Script.field refused the
    // value.
    throw std::runtime_error(a[0] + ": " + e.what());
  }
}

json Console::invoke_command(const Args& a) {
  auto dot = a[0].find('.');
  if (dot == std::string::npos) throw std::runtime_error("expected Script.Operation, got '" + a[0] + "'");
  std::string type = a[0].substr(0, dot), name = a[0].substr(dot + 1);
  const TypeInfo* info = Registry::get().find(type);
  if (!info) throw std::runtime_error("unknown script type '" + type + "'");
  const OpInfo* op = info->op(name);
  if (!op) throw std::runtime_error(type + " has no operation '" + name + "'");
  std::string raw = rest_after(a.rest, 1);
  json arg = nullptr;
  // A text operation gets the typed text as it stands: 5 arrives as "5", not as a number. Only a
  // quoted JSON string is unwrapped, and no text at all arrives as an empty string.
  if (op->arg == ArgKind::String) {
    json parsed = loose_value(raw);
    arg = parsed.is_string() ? parsed : json(raw);
  } else if (op->arg != ArgKind::None) {
    // Other argument kinds take the parsed value, or null when nothing was typed; call_operation()
    // receives it together with the operation's description.
    arg = loose_value(raw);
  } else if (!raw.empty()) {
    throw std::runtime_error(a[0] + " takes no argument");
  }
  // The operation runs on the first instance found in the scene, even if several objects carry the
  // script.
  Component* c = scene_instance(type);
  try {
    call_operation(*c, *op, arg);
  } catch (const FieldError& e) {
    throw std::runtime_error(e.what());
  } catch (const ScriptFault& e) {
    // A fault in the script goes to the log as it would in play, and also back to the caller as
    // the error.
    World::log_fault(*c, name, e.what());
    throw std::runtime_error(std::string("script fault: ") + e.what());
  }
  return ok();
}

json Console::click_command(const Args& a) {
  Object& o = resolve_object(a[0]);
  auto* b = o.get_component<Button>();
  if (!b) throw std::runtime_error(o.path() + " has no Button");
  // A tap on a button that something covers reaches what covers it, not the button.
  const UiScreen screen = UiScreen::now(rt_.world());
  // A covered button is not an error: the reply is still "ok", with "ran" false and "hit" naming
  // what the tap would meet. A button that cannot be clicked skips this test, and tap() decides
  // the result.
  UiHit hit;
  if (b->can_click() && !reaches(screen, layout_ui(rt_.world(), screen.width, screen.height), *b, &hit))
    return ok({{"ran", false}, {"path", o.path()}, {"hit", hit.describe()}});
  bool ran = b->tap();
  return ok({{"ran", ran}, {"path", o.path()}});
}

json Console::buttons_command(const Args&) {
  json list = json::array();
  const UiScreen screen = UiScreen::now(rt_.world());
  // The layout is worked out once and shared by the whole walk, since no frame runs in between.
  const UiLayout layout = layout_ui(rt_.world(), screen.width, screen.height);
  for (const auto& r : rt_.world().roots())
    r->visit([&](Object& o) {
      auto* b = o.get_component<Button>();
      // Lists only buttons a tap would really reach; enabled ones hidden behind something else are
      // left out, in line with what click does.
      if (!b || !b->can_click() || !reaches(screen, layout, *b)) return;
      json calls = json::array();
      for (const auto& c : b->on_click) calls.push_back(c.describe());
      list.push_back({{"path", o.path()}, {"label", b->label()}, {"calls", calls}});
    });
  return ok({{"buttons", list}});
}

json Console::find_command(const Args& a) {
  json list = json::array();
  for (Object* o : rt_.world().find_with_tag(a[0])) list.push_back({{"path", o->path()}, {"position", vec(o->position())}});
  return ok({{"objects", list}});
}

json Console::key_command(const Args& a) {
  if (a[0] != "escape") throw std::runtime_error("usage: key escape");
  // Only raises the flag. No frame runs here, so the game can react only once frames are run
  // afterwards.
  rt_.world().input().back_key = true;
  return ok();
}

json Console::prefs_command(const Args&) {
  json all = json::object();
  for (const auto& [k, v] : rt_.store().all()) all[k] = v;
  // An empty problem text is reported as null, so a caller can test saveError directly.
  const std::string& problem = rt_.store().save_error();
  return ok({{"prefs", all}, {"saveError", problem.empty() ? json(nullptr) : json(problem)}});
}

json Console::pref_command(const Args& a) {
  // "exists" goes along because the number alone cannot tell a missing key from one that stores
  // the same value.
  return ok({{"key", a[0]}, {"value", rt_.store().get_int(a[0])}, {"exists", rt_.store().has_key(a[0])}});
}

json Console::setpref_command(const Args& a) {
  // The value is checked before the store is touched, so a bad number leaves the old entry in
  // place.
  const int v = static_cast<int>(number(a[1], "setpref VALUE", console_limits::store_value));
  rt_.store().set_int(a[0], v);
  saved_or_throw(rt_.store(), "setpref");
  return ok({{"key", a[0]}, {"value", v}});
}

json Console::delpref_command(const Args& a) {
  rt_.store().delete_key(a[0]);
  saved_or_throw(rt_.store(), "delpref");
  return ok({{"key", a[0]}});
}

json Console::log_command(const Args&) {
  json lines = json::array();
  // Errors and warnings carry their level as a prefix; other lines go out as bare text.
  for (const auto& l : Log::drain())
    lines.push_back((l.level == LogLevel::error ? "error: " : l.level == LogLevel::warning ? "warning: " : "") + l.text);
  return ok({{"lines", lines}});
}

json Console::scene_command(const Args&) {
  json kept = json::array();
  for (const auto& r : rt_.world().roots())
    if (r->kept_across_loads()) kept.push_back(r->path());
  return ok({{"name", rt_.scenes().active_name()}, {"buildIndex", rt_.scenes().active_index()}, {"kept", kept}});
}

json Console::quit_command(const Args&) {
  // Sets a flag and nothing more, so this command's own reply still gets back to the caller.
  quit_ = true;
  return ok();
}

void Console::add_command(std::string usage, Arity arity, Handler handler) {
  // The name is cut out before `usage` is moved away below. "frames N [DT]" gives "frames"; a
  // usage with no space is the whole name. Adding a name a second time replaces the earlier
  // command.
  std::string name = usage.substr(0, usage.find(' '));
  commands_[std::move(name)] = {std::move(usage), arity, std::move(handler)};
}

// Reads one whole number text and holds it to `rule`, throwing a message that starts with `what`.
// A "{}" in the rule's wording is replaced by the text that was typed.
double Console::number(const std::string& text, const char* what, const NumberRule& rule) {
  auto expected = [&](std::string says) {
    if (auto at = says.find("{}"); at != std::string::npos) says.replace(at, 2, text);
    return std::runtime_error(std::string(what) + ": expected " + says);
  };
  // A leading '+' reads as the number it signs.
  const char* first = text.data() + (text.starts_with('+') ? 1 : 0);
  const char* last = text.data() + text.size();
  double v = 0;
  // from_chars ignores the locale and leaves p at the first character it did not read, so the test
  // of p against last refuses "12abc".
  auto [p, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || p != last || first == last)
    throw expected(std::string(rule.expected).find("{}") != std::string::npos ? rule.expected : "a number, got '{}'");
  const bool in_range = (rule.above_lo ? v > rule.lo : v >= rule.lo) && v <= rule.hi;  // false for NaN
  // For a whole-number rule 3.0 passes, while 2.5 differs from its floor of 2 and is refused.
  if (!in_range || (rule.whole && v != std::floor(v))) throw expected(rule.expected);
  return v;
}

// Runs one line and turns whatever a handler throws into an "ok": false reply, so handlers can
// throw freely for bad input.
json Console::execute(const std::string& line) {
  try {
    auto words = split(line);
    if (words.empty()) throw std::runtime_error("empty command");
    auto it = commands_.find(words[0]);
    if (it == commands_.end()) {
      std::string names;
      for (const auto& [n, c] : commands_) names += (names.empty() ? "" : ", ") + n;
      throw std::runtime_error("unknown command '" + words[0] + "' (commands: " + names + ")");
    }
    const Command& command = it->second;
    // Handlers get the words after the command name, plus the same text unsplit for values with
    // spaces.
    Args args{{words.begin() + 1, words.end()}, rest_after(line, 1)};
    // The word count is checked here once; handlers index a[0] and a[1] relying on it.
    if (args.size() < command.arity.min || args.size() > command.arity.max)
      throw std::runtime_error("usage: " + command.usage);
    return command.handler(args);
  } catch (const std::exception& e) {
    return {{"ok", false}, {"error", e.what()}};
  } catch (...) {
    return {{"ok", false}, {"error", "unknown failure"}};
  }
}

std::string Console::reply(const std::string& line) {
  // The output is compact, on a single line. Bytes that are not valid UTF-8 are replaced, because
  // dump() would otherwise throw, and this call is outside the catch blocks of execute().
  return execute(line).dump(-1, ' ', false, json::error_handler_t::replace);
}

json Console::run_frames(int n, double dt) {
  // A quit request ends the run early, so the frame count in the reply may be lower than asked
  // for. With n at 0 the reply just describes the present state.
  for (int i = 0; i < n && !rt_.world().quit_requested(); ++i) rt_.frame(dt);
  const Time& t = rt_.world().time();
  return ok({{"frames", t.frame},
             {"time", t.time},
             {"realTime", t.real_time},
             {"timeScale", t.scale},
             {"paused", rt_.world().paused()},
             {"scene", rt_.scenes().active_name()}});
}

// Returns the first component of exactly this type, in root order; a script of another type
// derived from it does not match. The result is never null: a missing type or instance throws.
Component* Console::scene_instance(const std::string& type) {
  const TypeInfo* info = Registry::get().find(type);
  if (!info) throw std::runtime_error("unknown script type '" + type + "'");
  Component* found = nullptr;
  for (const auto& r : rt_.world().roots()) {
    // visit() reports whether it ran to the end, so a hit also stops the loop over the remaining
    // roots.
    const bool went_on = r->visit([&](Object& o) {
      for (const auto& c : o.components())
        if (c->type() == info) {
          found = c.get();
          return Object::Walk::stop;
        }
      return Object::Walk::go_on;
    });
    if (!went_on) break;
  }
  if (!found) throw std::runtime_error("the scene has no " + type);
  return found;
}

json Console::field_value(const std::string& script_field) {
  auto dot = script_field.find('.');
  if (dot == std::string::npos) throw std::runtime_error("expected Script.field, got '" + script_field + "'");
  std::string type = script_field.substr(0, dot), name = script_field.substr(dot + 1);
  const TypeInfo* info = Registry::get().find(type);
  if (!info) throw std::runtime_error("unknown script type '" + type + "'");
  // A static field is answered from the world, before an instance is looked for.
  if (const StaticField* sf = info->static_field(name)) return sf->get(rt_.world());
  const FieldInfo* f = info->field(name);
  if (!f) throw std::runtime_error(type + " has no field '" + name + "'");
  return f->get(*scene_instance(type));
}

Object& Console::resolve_object(const std::string& target) {
  if (target.empty()) throw std::runtime_error("empty target");
  if (target[0] == '/') {
    Object* o = rt_.world().find_path(target);
    if (!o) throw std::runtime_error("no object at " + target);
    return *o;
  }
  // Script.field[i]/steps
  auto slash = target.find('/');
  // "Door.parts[2]/0/Handle" splits into the head "Door.parts[2]" and the steps "0/Handle";
  // without a slash the steps are empty and the referred object itself is the result.
  std::string head = target.substr(0, slash);
  std::string steps = slash == std::string::npos ? "" : target.substr(slash + 1);
  auto dot = head.find('.');
  if (dot == std::string::npos) throw std::runtime_error("expected /Path or Script.field, got '" + target + "'");
  std::string type = head.substr(0, dot), name = head.substr(dot + 1);
  // -1 means no brackets were given, in which case the field's value is used as it is.
  long index = -1;
  if (auto br = name.find('['); br != std::string::npos) {
    if (name.back() != ']') throw std::runtime_error("expected Script.field[i], got '" + head + "'");
    // For "parts[12]" the bracket is at 5 and the size is 9, so 9 - 5 - 2 = 2 characters are read
    // from position 6: "12". The name is cut only afterwards, as these positions depend on it.
    index = static_cast<long>(number(name.substr(br + 1, name.size() - br - 2), head.c_str(), console_limits::index));
    name = name.substr(0, br);
  }
  const TypeInfo* info = Registry::get().find(type);
  if (!info) throw std::runtime_error("unknown script type '" + type + "'");
  json value;
  if (const StaticField* sf = info->static_field(name))
    value = sf->get(rt_.world());
  else if (const FieldInfo* f = info->field(name))
    value = f->get(*scene_instance(type));
  else
    throw std::runtime_error(type + " has no field '" + name + "'");
  if (index >= 0) {
    if (!value.is_array()) throw std::runtime_error(head + ": the field is not an array");
    if (static_cast<std::size_t>(index) >= value.size())
      throw std::runtime_error(head + ": index outside the array of " + std::to_string(value.size()));
    value = value[static_cast<std::size_t>(index)];
  }
  // A reference is read as the object's scene path, so a null, a number or an array without an
  // index cannot be followed.
  if (!value.is_string()) throw std::runtime_error(head + ": the field does not refer to an object");
  Object* o = rt_.world().find_path(value.get<std::string>());
  if (!o) throw std::runtime_error(head + " refers to " + value.get<std::string>() + ", which is not in the scene");
  std::istringstream in(steps);
  std::string step;
  while (std::getline(in, step, '/')) {
    // Doubled or trailing slashes give empty steps, which change nothing.
    if (step.empty()) continue;
    // A step made only of digits is always a child index, so a child whose name is a number must
    // be reached by its position.
    if (step.find_first_not_of("0123456789") == std::string::npos) {
      std::size_t i = 0;
      // Digits only, so the one failure left is a number too large for any child.
      if (std::from_chars(step.data(), step.data() + step.size(), i).ec != std::errc() || i >= o->child_count())
        throw std::runtime_error(o->path() + " has no child " + step + " (it has " + std::to_string(o->child_count()) + ")");
      o = o->children()[i].get();
    } else {
      Object* next = o->find(step);
      if (!next) throw std::runtime_error(o->path() + " has no child named '" + step + "'");
      o = next;
    }
  }
  return *o;
}

json Console::describe(const Object& o) const {
  json comps = json::array();
  for (const auto& c : o.components()) {
    json j = {{"type", c->type_name()}};
    // A component without type information is still listed, by its type name alone.
    if (const TypeInfo* t = c->type())
      for (const auto& f : t->fields) {
        // Each field has its own try, so one that cannot be read shows its error in angle brackets
        // and the rest of the description survives.
        try {
          j[f.name] = f.get(*c);
        } catch (const std::exception& e) {
          j[f.name] = std::string("<") + e.what() + ">";
        }
      }
    comps.push_back(std::move(j));
  }
  json children = json::array();
  // Children are given by name only, which keeps the reply to one level; get on a child's path
  // goes deeper.
  for (const auto& ch : o.children()) children.push_back(ch->name());
  return {{"name", o.name()},
          {"path", o.path()},
          {"tag", o.tag()},
          {"active", o.active_self()},
          {"activeInHierarchy", o.active_in_hierarchy()},
          {"position", vec(o.position())},
          {"rotation", vec(o.rotation().to_euler())},
          {"children", children},
          {"components", comps}};
}

}  // namespace br
