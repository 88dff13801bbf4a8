// Scripts: behaviours with the game's hooks, timed sequences and delayed calls.
// Start runs once, in the frame's start phase, before the first update; updates and late
// updates run only on scripts that override them (the world checks that at creation).
#pragma once
#include <functional>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/sequence.h"

namespace br {

class Collider;

class Script : public Behaviour {
 public:
  // Runs `seq` at once up to its first wait; it then belongs to this script.
  void start_sequence(std::string_view name, Sequence seq);
  // Runs `call` after `seconds` of game time; 0 runs it in the next frame.
  void invoke(std::string_view name, double seconds, std::function<void()> call);
  int running_sequences() const { return sequences_; }

  // Hooks are public so the world can tell which ones a script type overrides;
  // only the world calls them.
  virtual void start() {}
  virtual void update() {}
  virtual void late_update() {}
  virtual void on_trigger_enter(Collider& /*other*/) {}
  virtual void on_trigger_exit(Collider& /*other*/) {}
  virtual void on_collision_enter(Collider& /*other*/) {}
  virtual void on_application_quit() {}

  // Physics and the console report contacts through these, so faults are caught in one place.
  void report_trigger_enter(Collider& other);
  void report_trigger_exit(Collider& other);
  void report_collision_enter(Collider& other);

 private:
  friend class World;
  bool started_ = false;
  bool start_pending_ = false;
  bool wants_update_ = false;
  bool wants_late_update_ = false;
  int update_slot_ = -1;
  int late_slot_ = -1;
  // The hooks called through the script's own type, so the frame loop's call goes straight
  // to them (set by configure_script, with the flags above).
  void (*update_call_)(Script&) = nullptr;
  void (*late_update_call_)(Script&) = nullptr;
  int sequences_ = 0;

  template <class T>
  friend void configure_script(T& script);
};

// Marks which per-frame hooks a script type overrides, so only those get called.
template <class T>
void configure_script(T& script) {
  script.wants_update_ = !std::is_same_v<decltype(&T::update), void (Script::*)()>;
  script.wants_late_update_ = !std::is_same_v<decltype(&T::late_update), void (Script::*)()>;
  // T is the type the script was made as (add_component, the registry's factory), so the
  // qualified call reaches the override a virtual call would, without the table look-up.
  script.update_call_ = [](Script& s) { static_cast<T&>(s).T::update(); };
  script.late_update_call_ = [](Script& s) { static_cast<T&>(s).T::late_update(); };
}

}  // namespace br
