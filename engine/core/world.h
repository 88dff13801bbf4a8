// The world: every live object, the frame loop and its clocks, timed sequences and delayed
// calls. Frame order: input (set by the caller), pending starts, fixed stages (physics),
// updates, delayed calls and sequences, late updates, end-of-frame stages (scene loads,
// store commit), deferred destruction.
#pragma once
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/core/time.h"

namespace br {

// A subsystem that runs inside the frame: physics steps, scene loading, store commits.
class FrameStage {
 public:
  virtual ~FrameStage() = default;
  // Step 3 of the frame: fixed-step simulation.
  virtual void fixed_update(World&) {}
  // Step 7: after late updates.
  virtual void end_of_frame(World&) {}
  // Whether end_of_frame runs in a paused frame too (the outside services' deliveries).
  virtual bool runs_while_paused() const { return false; }
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Input& input() { return input_; }
  std::mt19937& random() { return random_; }
  void seed(unsigned s) { random_.seed(s); }

  // Runs one frame of `real_seconds` real time.
  void frame(double real_seconds);
  // Paused, as an app covered by another activity: a frame only advances real time and
  // runs the stages that run while paused; no game time, script, sequence, physics step
  // or scene load. Presses of a paused frame are dropped.
  void set_paused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }

  // Objects
  Object& create(std::string name, Object* parent = nullptr);
  // Takes a detached tree as a new root; awake and enable run for its active objects.
  Object& adopt(std::unique_ptr<Object> root);
  // Deferred to the end of the frame.
  void destroy(Object& o);
  void keep_across_loads(Object& o);
  const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }
  // Destroys every object not kept across loads, now. Scene loads call this between frames.
  void clear_scene_objects();
  // Destroys every object, kept ones too (shutdown).
  void clear_all();

  // Queries over active objects in scene order.
  Object* find_path(std::string_view path) const;
  std::vector<Object*> find_with_tag(std::string_view tag) const;
  template <class T>
  T* find_first() const;
  template <class T>
  void for_each(const std::function<void(T&)>& fn) const;

  // Stages and services
  void add_stage(FrameStage* s) { stages_.push_back(s); }
  void remove_stage(FrameStage* s);
  template <class T>
  void set_service(T* s) { services_[typeid(T)] = s; }
  template <class T>
  T* service() const {
    auto it = services_.find(typeid(T));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }
  // World-scoped state: one value of each type per world, made on first use and kept until
  // the world goes (a script's single instance as `state<Ref<T>>()`, the current selection).
  // Two worlds in one process never share it.
  template <class T>
  T& state();
  // The value if this world has made one; readers that only look use this.
  template <class T>
  const T* find_state() const;

  void application_quit();
  void request_quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }

  // Runs `fn` as hook `operation` of `script`; a fault is logged and the call abandoned.
  template <class F>
  bool guard(Component& c, std::string_view operation, F&& fn);
  // Counted in the component's world.
  static void log_fault(const Component& c, std::string_view operation, const std::string& what);
  // Script faults logged in this world.
  long fault_count() const { return faults_; }

  // Scripts waiting for their start: a scene that has loaded but not yet run a frame.
  bool starts_pending() const { return !pending_starts_.empty(); }

  // Counters for tests and benchmarks.
  std::size_t sequence_count() const;
  std::size_t object_count() const { return object_count_; }
  // Objects attached or turned active, scripts started, sequences started, calls scheduled
  // and whatever stages bring into play (note_start) so far: a frame that leaves it unchanged
  // began nothing new, so it has no reason to allocate.
  std::uint64_t start_count() const { return start_count_; }
  void note_start() { ++start_count_; }
  // Grows with every pose change of an object of this world: unchanged since a moment,
  // nothing moved.
  std::uint64_t pose_clock() const { return pose_clock_; }

 private:
  friend class Object;
  friend class Script;
  friend class Behaviour;

  // Update lists in registration order. `call` is set while the script is live and started
  // (null otherwise), so the per-frame walk reads these flat entries and touches only the
  // scripts it calls.
  struct Updater {
    Script* script;
    void (*call)(Script&);
  };
  struct Waiting {
    Sequence::Handle handle;
    Script* owner;
    std::string name;
    WakeKind kind;
    double due;
    std::uint64_t frame;
    bool running = false;
    bool dead = false;
  };
  struct Delayed {
    Script* owner;
    std::weak_ptr<char> life;
    std::string name;
    double due;
    std::uint64_t frame;
    std::function<void()> call;
  };

  // Lifecycle plumbing used by Object and Behaviour.
  void on_object_attached(Object& o);
  void update_activity(Object& top);
  void wake_and_enable(Component& c);
  void activate_component(Component& c);
  // `script` is `c` as a script, or null: callers have it at hand.
  void deactivate_component(Component& c, Script* script);
  void register_component(Component& c);
  void unregister_component(Component& c);
  void destroy_now(Object& o);
  void end_sequences(Script& s);
  void start_sequence(Script& owner, std::string_view name, Sequence seq);
  void invoke(Script& owner, std::string_view name, double seconds, std::function<void()> call);
  void after_resume(std::size_t index);
  void schedule(Waiting& w);
  void note_wait(const Waiting& w);

  void note_runnable(Script& s);
  void run_starts();
  void run_updates(bool late);
  template <bool late>
  void run_list(std::vector<Updater>& list);
  void run_timers();
  void compact();

  Time time_;
  Input input_;
  std::mt19937 random_{1};
  std::vector<std::unique_ptr<Object>> roots_;
  std::vector<Updater> updaters_, late_updaters_;
  std::vector<Ref<Script>> pending_starts_, starting_;
  bool lists_dirty_ = false;
  std::vector<Waiting> waiting_;
  bool waiting_dead_ = false;  // an entry of waiting_ has ended; compact() drops it
  // Lower bounds of the next wake-ups, so a frame in which nothing is due skips the scan.
  double next_game_due_ = 0, next_real_due_ = 0;
  bool frame_waits_ = true;
  std::vector<Delayed> delayed_;
  // Objects whose activity changed, as a stack: a hook may change activity again, and its
  // call works above the entries of the call that ran the hook. Kept, so it stops growing.
  struct ActivityChange {
    Object* object;
    bool on;
  };
  std::vector<ActivityChange> activity_changes_;
  std::vector<Ref<Object>> destroy_queue_;
  std::vector<FrameStage*> stages_;
  std::unordered_map<std::type_index, void*> services_;
  struct StateSlot {
    virtual ~StateSlot() = default;
  };
  template <class T>
  struct StateValue : StateSlot {
    T value{};
  };
  std::unordered_map<std::type_index, std::unique_ptr<StateSlot>> state_;
  std::size_t object_count_ = 0;
  std::uint64_t start_count_ = 0;
  long faults_ = 0;
  std::uint64_t pose_clock_ = 0;  // source of Object::pose_stamp values
  bool quit_requested_ = false;
  bool in_teardown_ = false;
  bool paused_ = false;
};

template <class F>
bool World::guard(Component& c, std::string_view operation, F&& fn) {
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    log_fault(c, operation, e.what());
    return false;
  }
}

template <class T>
T& World::state() {
  auto& slot = state_[typeid(T)];
  if (!slot) slot = std::make_unique<StateValue<T>>();
  return static_cast<StateValue<T>&>(*slot).value;
}

template <class T>
const T* World::find_state() const {
  auto it = state_.find(typeid(T));
  return it == state_.end() ? nullptr : &static_cast<const StateValue<T>&>(*it->second).value;
}

template <class T>
T* World::find_first() const {
  T* found = nullptr;
  for (const auto& r : roots_)
    if (!r->visit([&](Object& o) {
          if (!o.active_in_hierarchy()) return Object::Walk::skip_children;
          found = o.get_component<T>();
          return found ? Object::Walk::stop : Object::Walk::go_on;
        }))
      break;
  return found;
}

template <class T>
void World::for_each(const std::function<void(T&)>& fn) const {
  for (const auto& r : roots_)
    r->visit([&](Object& o) {
      for (auto* t : o.get_components<T>()) fn(*t);
    });
}

}  // namespace br
