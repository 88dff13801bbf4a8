// The frame loop and the lifecycle rules: activation, start, updates, sequences, delayed
// calls and deferred destruction. Every rule the scripts rely on is written here once.
#include "engine/core/world.h"

#include <algorithm>
#include <limits>

#include "engine/core/log.h"

namespace br {
namespace {
// Accumulated float frame times drift; a wait due at t fires in the frame that reaches t.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// The member initialisers matter here: frame_waits_ starts true, so the first pass of run_timers
// scans and sets real wake-up bounds.
World::World() = default;

World::~World() {
  // Objects go before the handles, because their hooks and end_sequences still use waiting_.
  // Handles already destroyed there are empty, so the loop below skips them.
  in_teardown_ = true;
  while (!roots_.empty()) destroy_now(*roots_.back());
  for (auto& w : waiting_)
    if (w.handle) w.handle.destroy();
}

void World::log_fault(const Component& c, std::string_view operation, const std::string& what) {
  // A component outside a world is still logged, but no world counts the fault.
  if (World* w = c.world()) ++w->faults_;
  Log::error(c.type_name() + " on '" + c.object().name() + "' in " + std::string(operation) + ": " + what);
}

// ---- frame -------------------------------------------------------------------------------

void World::frame(double real_seconds) {
  // The frame number and real time advance even while paused, so a real-time wait can already be
  // due in the first frame after a pause.
  time_.advance(real_seconds, paused_ ? 0.0f : time_.scale);
  if (!paused_) {
    run_starts();
    for (auto* s : stages_) s->fixed_update(*this);
    run_updates(false);
    run_timers();
    run_updates(true);
  }
  for (auto* s : stages_)
    if (!paused_ || s->runs_while_paused()) s->end_of_frame(*this);
  for (auto& r : destroy_queue_)
    if (Object* o = r.get()) destroy_now(*o);
  destroy_queue_.clear();
  // Runs after the destructions above, so the entries they blanked are dropped in the same frame.
  compact();
  // Cleared last, so the hooks and stages of this frame can still read the presses.
  input_.clear_presses();
}

void World::run_starts() {
  // Swapped with a kept list, so enabling a script for the first time costs no allocation.
  starting_.swap(pending_starts_);
  // A script enabled by one of these hooks lands in pending_starts_, not in this list, and starts
  // in the next frame.
  for (auto& r : starting_) {
    Script* s = r.get();
    if (!s) continue;
    // Cleared before the checks, so a script skipped here because it is disabled is queued again
    // by activate_component when it is next enabled.
    s->start_pending_ = false;
    if (s->started_ || !s->is_live()) continue;
    // Set before the hook runs, so a Start that faults is not retried and the script still gets
    // its updates, beginning this frame.
    s->started_ = true;
    note_runnable(*s);
    ++start_count_;
    guard(*s, "Start", [&] { s->start(); });
  }
  starting_.clear();
}

void World::run_updates(bool late) {
  if (late)
    run_list<true>(late_updaters_);
  else
    run_list<false>(updaters_);
}

template <bool late>
void World::run_list(std::vector<Updater>& list) {
  // By index, and the size fixed: a hook may add scripts, which wait for the next frame.
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Read afresh for each entry: an earlier hook may have disabled or destroyed this script,
    // which nulls its call and skips it in this same pass.
    auto* call = list[i].call;
    if (!call) continue;
    Script& s = *list[i].script;
    guard(s, late ? "LateUpdate" : "Update", [&] { call(s); });
  }
}

// Keeps `s`'s update entries callable exactly while it is live and started.
void World::note_runnable(Script& s) {
  const bool run = s.live_ && s.started_;
  if (s.update_slot_ >= 0) updaters_[static_cast<std::size_t>(s.update_slot_)].call = run ? s.update_call_ : nullptr;
  if (s.late_slot_ >= 0)
    late_updaters_[static_cast<std::size_t>(s.late_slot_)].call = run ? s.late_update_call_ : nullptr;
}

// Runs due delayed calls first, then resumes due sequences. An owner's being disabled or inactive
// does not hold back a delayed call; only the end of its life drops it.
void World::run_timers() {
  const std::size_t nd = delayed_.size();
  for (std::size_t i = 0; i < nd; ++i) {
    Delayed& d = delayed_[i];
    if (d.life.expired() || !d.call) continue;
    // The frame test keeps a zero delay out of the frame that asked for it. With 0.5 seconds asked
    // at time 2.0, due is 2.5, and a frame at 2.4999995 fires it thanks to the epsilon.
    if (time_.frame <= d.frame || time_.time + kTimeEpsilon < d.due) continue;
    // Moved out before running: the call may invoke again and grow delayed_, which would leave d
    // dangling, and the emptied entry marks itself for the erase below.
    auto call = std::move(d.call);
    d.call = nullptr;
    Script* owner = d.owner;
    std::string name = std::move(d.name);  // the entry goes below, its call taken
    guard(*owner, name, call);
  }
  std::erase_if(delayed_, [](const Delayed& d) { return !d.call || d.life.expired(); });

  // The bounds may be too early, as when the sequence that set one has ended; that costs one
  // needless scan but never a missed wake-up.
  if (!frame_waits_ && time_.time + kTimeEpsilon < next_game_due_ && time_.real_time + kTimeEpsilon < next_real_due_)
    return;
  const std::size_t nw = waiting_.size();
  // Reset before the loop, because sequences resumed or started inside it note their new waits
  // here, and a later reset would lose them.
  frame_waits_ = false;
  next_game_due_ = next_real_due_ = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < nw; ++i) {
    if (waiting_[i].dead) continue;
    const Waiting& w = waiting_[i];
    bool due = time_.frame > w.frame;
    if (w.kind == WakeKind::game_time && time_.time + kTimeEpsilon < w.due) due = false;
    if (w.kind == WakeKind::real_time && time_.real_time + kTimeEpsilon < w.due) due = false;
    if (!due) {
      note_wait(w);
      continue;
    }
    // Tells end_sequences not to destroy this coroutine while it is executing.
    waiting_[i].running = true;
    waiting_[i].handle.resume();
    after_resume(i);
  }
}

// ---- sequences and delayed calls ----------------------------------------------------------

void World::start_sequence(Script& owner, std::string_view name, Sequence seq) {
  // From here the raw handle is owned by this function, then by its waiting_ entry, so each path
  // out has to destroy it or store it.
  auto h = seq.release();
  if (!h) return;
  // Only the object's activity counts; a disabled script on an active object can still start
  // sequences.
  if (!owner.object().active_in_hierarchy()) {
    h.destroy();
    log_fault(owner, name, "cannot start a sequence while the object is inactive");
    return;
  }
  ++owner.sequences_;
  ++start_count_;
  // Stored before the first step and marked running, so a step that ends its own object finds the
  // entry. It is then reached by index, since the step may start further sequences and move the
  // vector.
  waiting_.push_back({h, &owner, std::string(name), WakeKind::next_frame, 0, time_.frame, true, false});
  std::size_t index = waiting_.size() - 1;
  h.resume();
  after_resume(index);
}

void World::after_resume(std::size_t index) {
  Waiting& w = waiting_[index];
  w.running = false;
  auto& promise = w.handle.promise();
  // A coroutine that threw is at its final suspend, so after the log done() is true and the entry
  // is retired below.
  if (promise.error) {
    try {
      std::rethrow_exception(promise.error);
    } catch (const std::exception& e) {
      log_fault(*w.owner, w.name, e.what());
    } catch (...) {
      log_fault(*w.owner, w.name, "unknown fault");
    }
  }
  if (w.dead || w.handle.done()) {
    // If the entry is already dead, end_sequences has lowered the count, and doing so again would
    // make it wrong.
    if (!w.dead) --w.owner->sequences_;
    w.dead = true;
    waiting_dead_ = true;
    w.handle.destroy();
    w.handle = {};
    return;
  }
  schedule(w);
}

// Delays count from the clock at the start of this frame, not from the moment of the call.
void World::schedule(Waiting& w) {
  auto& p = w.handle.promise();
  w.kind = p.kind;
  w.frame = time_.frame;
  w.due = p.kind == WakeKind::game_time ? time_.time + p.amount
          : p.kind == WakeKind::real_time ? time_.real_time + p.amount
                                          : 0;
  note_wait(w);
}

// Example: wait(1.0) in frame 10 at time 2.0 is due at 3.0 and sets frame_waits_. Frame 11 scans,
// finds it not due and keeps only the bound 3.0, so if nothing else waits, later frames skip the
// scan until time reaches 3.0.
void World::note_wait(const Waiting& w) {
  // A wait never ends in the frame that began it, so anything short of a frame needs a scan.
  if (w.kind == WakeKind::next_frame || w.frame == time_.frame) frame_waits_ = true;
  if (w.kind == WakeKind::game_time) next_game_due_ = std::min(next_game_due_, w.due);
  if (w.kind == WakeKind::real_time) next_real_due_ = std::min(next_real_due_, w.due);
}

// Called when the object leaves the active hierarchy or the script is unregistered. Disabling the
// script alone does not come here, so its sequences go on.
void World::end_sequences(Script& s) {
  if (s.sequences_ == 0) return;
  for (auto& w : waiting_) {
    if (w.dead || w.owner != &s) continue;
    w.dead = true;
    waiting_dead_ = true;
    --s.sequences_;
    // A sequence that ended its own object finishes its current step; its frame goes
    // when it next suspends (after_resume), never while it runs.
    if (!w.running) {
      w.handle.destroy();
      w.handle = {};
    }
  }
}

void World::invoke(Script& owner, std::string_view name, double seconds, std::function<void()> call) {
  ++start_count_;
  delayed_.push_back({&owner, owner.life(), std::string(name), time_.time + seconds, time_.frame, std::move(call)});
}

std::size_t World::sequence_count() const {
  return static_cast<std::size_t>(std::count_if(waiting_.begin(), waiting_.end(), [](auto& w) { return !w.dead; }));
}

// Shifts entries, so it must not run while run_list or run_timers is walking by index.
void World::compact() {
  if (waiting_dead_) {
    // A dead entry still running (it ended its own object) stays; after_resume flags it again.
    std::erase_if(waiting_, [](const Waiting& w) { return w.dead && !w.running && !w.handle; });
    waiting_dead_ = false;
  }
  if (!lists_dirty_) return;
  lists_dirty_ = false;
  // Slots must match positions again after the erase: with slots 0, blank, 2 the last script moves
  // to 1, and a stale 2 would make note_runnable write to the wrong entry.
  auto squeeze = [](std::vector<Updater>& list, bool late) {
    std::erase_if(list, [](const Updater& u) { return !u.script; });
    for (std::size_t i = 0; i < list.size(); ++i)
      (late ? list[i].script->late_slot_ : list[i].script->update_slot_) = static_cast<int>(i);
  };
  squeeze(updaters_, false);
  squeeze(late_updaters_, true);
}

// ---- lifecycle ----------------------------------------------------------------------------

Object& World::create(std::string name, Object* parent) {
  auto o = std::make_unique<Object>(std::move(name));
  if (parent) return parent->add_child(std::move(o));
  return adopt(std::move(o));
}

Object& World::adopt(std::unique_ptr<Object> root) {
  Object& r = *root;
  r.parent_ = nullptr;
  roots_.push_back(std::move(root));
  // Attaching comes before activity, so the whole tree has its world and update slots when the
  // first Awake runs.
  on_object_attached(r);
  update_activity(r);
  return r;
}

void World::on_object_attached(Object& o) {
  o.world_ = this;
  // Stamps made while detached came from the object's own count; from here on they come
  // from this world's clock, still growing.
  pose_clock_ = std::max(pose_clock_, o.pose_version_) + 1;
  o.pose_version_ = pose_clock_;
  ++object_count_;
  ++start_count_;
  for (auto& c : o.components_) register_component(*c);
  for (auto& ch : o.children_) on_object_attached(*ch);
}

void World::register_component(Component& c) {
  c.world_ = this;
  auto* s = dynamic_cast<Script*>(&c);
  if (!s) return;
  // The wants flags are read only here, so configure_script must have run before the component is
  // registered. The slot test prevents a second entry.
  if (s->wants_update_ && s->update_slot_ < 0) {
    s->update_slot_ = static_cast<int>(updaters_.size());
    updaters_.push_back({s, nullptr});
  }
  if (s->wants_late_update_ && s->late_slot_ < 0) {
    s->late_slot_ = static_cast<int>(late_updaters_.size());
    late_updaters_.push_back({s, nullptr});
  }
  note_runnable(*s);
}

void World::unregister_component(Component& c) {
  c.world_ = nullptr;
  auto* s = dynamic_cast<Script*>(&c);
  if (!s) return;
  // Blanked rather than erased, because this can happen during a walk of the list; compact removes
  // it later.
  if (s->update_slot_ >= 0) updaters_[static_cast<std::size_t>(s->update_slot_)] = {nullptr, nullptr};
  if (s->late_slot_ >= 0) late_updaters_[static_cast<std::size_t>(s->late_slot_)] = {nullptr, nullptr};
  s->update_slot_ = s->late_slot_ = -1;
  lists_dirty_ = true;
  end_sequences(*s);
}

void World::update_activity(Object& top) {
  const bool parent_on = top.parent_ ? top.parent_->active_in_hierarchy_ : true;
  const std::size_t first = activity_changes_.size();
  auto walk = [&](auto&& self, Object& o, bool parent_active) -> void {
    bool want = parent_active && o.active_self_;
    // An object whose state does not change cannot change its children's, so the walk stops there;
    // a child switched off itself stays off when its parent turns on.
    if (want == o.active_in_hierarchy_) return;
    o.active_in_hierarchy_ = want;
    activity_changes_.push_back({&o, want});
    if (want) ++start_count_;
    for (auto& ch : o.children_) self(self, *ch, want);
  };
  walk(walk, top, parent_on);
  const std::size_t last = activity_changes_.size();
  // Flags for the whole subtree are set before any hook runs, so a hook sees a settled tree.
  // Entries are read by index: a hook's own changes may move the list.
  for (std::size_t k = first; k < last; ++k) {
    if (activity_changes_[k].on) continue;
    Object* o = activity_changes_[k].object;
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      auto* s = dynamic_cast<Script*>(&c);
      if (c.live_) deactivate_component(c, s);
      // Also done for scripts that are not live, since a disabled script may still have sequences.
      if (s) end_sequences(*s);
    }
  }
  for (std::size_t k = first; k < last; ++k) {
    if (!activity_changes_[k].on) continue;
    Object* o = activity_changes_[k].object;
    // Stops as soon as a hook deactivates the object; the nested call has then already run the
    // disable hooks.
    for (std::size_t i = 0; i < o->components_.size() && o->active_in_hierarchy_; ++i)
      wake_and_enable(*o->components_[i]);
  }
  // Pops only this call's entries; those below belong to an outer call still reading them.
  activity_changes_.resize(first);
}

void World::wake_and_enable(Component& c) {
  // Awake runs once, even for a disabled component, provided its object is active. The flag is set
  // first so that a nested call does not repeat it.
  if (!c.awoken_) {
    c.awoken_ = true;
    guard(c, "Awake", [&] { c.on_awake(); });
  }
  // Checked after Awake, which may have deactivated the object, or enabled the component and so
  // made it live already.
  if (c.object().active_in_hierarchy_ && c.is_enabled() && !c.live_) activate_component(c);
}

void World::activate_component(Component& c) {
  c.live_ = true;
  auto* s = dynamic_cast<Script*>(&c);
  // On a first enable this leaves the call null, as started_ is false; on a later one it restores
  // updates without another Start.
  if (s) note_runnable(*s);
  guard(c, "OnEnable", [&] { c.on_enable(); });
  if (s && !s->started_ && !s->start_pending_) {
    s->start_pending_ = true;
    pending_starts_.emplace_back(s);
  }
}

void World::deactivate_component(Component& c, Script* script) {
  // Cleared before the hook, so the script gets no further update this frame and OnDisable already
  // sees it as not live.
  c.live_ = false;
  if (script) note_runnable(*script);
  guard(c, "OnDisable", [&] { c.on_disable(); });
}

void World::destroy(Object& o) {
  if (o.destroy_pending_) return;
  o.destroy_pending_ = true;
  destroy_queue_.emplace_back(&o);
}

void World::destroy_now(Object& o) {
  // Leave the active hierarchy first: disable hooks, sequences end.
  if (o.active_self_ && o.active_in_hierarchy_) {
    o.active_self_ = false;
    update_activity(o);
  }
  // Children are finished before their parent's own components. OnDestroy goes only to components
  // that were awoken, and unregistering follows it, so the hook still has its world.
  auto finish = [&](auto&& self, Object& obj) -> void {
    for (auto& ch : obj.children_) self(self, *ch);
    for (auto& c : obj.components_) {
      if (c->live_) deactivate_component(*c, dynamic_cast<Script*>(c.get()));
      if (c->awoken_) guard(*c, "OnDestroy", [&] { c->on_destroy(); });
      unregister_component(*c);
    }
    --object_count_;
  };
  finish(finish, o);
  auto& list = o.parent_ ? o.parent_->children_ : roots_;
  // Searched only now because hooks may have changed the list; the erase frees the object and its
  // subtree.
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &o; });
  if (it != list.end()) list.erase(it);
}

// The mark goes on the root, the only level clear_scene_objects checks, so the whole tree is kept.
void World::keep_across_loads(Object& o) { o.root().persistent_ = true; }

void World::clear_scene_objects() {
  for (auto& r : destroy_queue_)
    if (Object* o = r.get()) destroy_now(*o);
  destroy_queue_.clear();
  // Walks backwards, with the index checked again because a hook may have shortened the list.
  for (std::size_t i = roots_.size(); i-- > 0;)
    if (i < roots_.size() && !roots_[i]->persistent_) destroy_now(*roots_[i]);
  compact();
}

void World::clear_all() {
  clear_scene_objects();
  while (!roots_.empty()) destroy_now(*roots_.back());
  compact();
}

void World::remove_stage(FrameStage* s) { std::erase(stages_, s); }

void World::application_quit() {
  // for_each does not skip inactive objects, so their scripts are told too.
  for_each<Script>([this](Script& s) { guard(s, "OnApplicationQuit", [&] { s.on_application_quit(); }); });
}

// ---- queries ------------------------------------------------------------------------------

Object* World::find_path(std::string_view path) const {
  // For "/A/B/C" the root name is "A" and the rest "B/C". If several roots share the name, the
  // next is tried when one lacks the rest.
  if (path.empty() || path[0] != '/') return nullptr;
  path.remove_prefix(1);
  auto slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (const auto& r : roots_) {
    if (r->name() != first) continue;
    if (slash == std::string_view::npos) return r.get();
    if (Object* o = r->find(path.substr(slash + 1))) return o;
  }
  return nullptr;
}

std::vector<Object*> World::find_with_tag(std::string_view tag) const {
  std::vector<Object*> out;
  for (const auto& r : roots_)
    r->visit([&](Object& o) {
      // Children of an inactive object are inactive too, so the whole branch is skipped.
      if (!o.active_in_hierarchy()) return Object::Walk::skip_children;
      if (o.tag() == tag) out.push_back(&o);
      return Object::Walk::go_on;
    });
  return out;
}

// ---- components and scripts ---------------------------------------------------------------

void Behaviour::set_enabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  World* w = world();
  // Otherwise only the flag is kept, and wake_and_enable reads it when the object becomes active.
  if (!w || !object().active_in_hierarchy()) return;
  if (on)
    w->wake_and_enable(*this);
  else if (is_live())
    w->deactivate_component(*this, dynamic_cast<Script*>(this));
}

void Script::start_sequence(std::string_view name, Sequence seq) {
  World* w = world();
  // The world drops a sequence on an inactive object with a log entry; having no world at all is
  // raised to the caller instead.
  if (!w) throw_fault("cannot start sequence " + std::string(name) + " outside a scene");
  w->start_sequence(*this, name, std::move(seq));
}

void Script::invoke(std::string_view name, double seconds, std::function<void()> call) {
  World* w = world();
  if (!w) throw_fault("cannot schedule " + std::string(name) + " outside a scene");
  w->invoke(*this, name, seconds, std::move(call));
}

void Script::report_trigger_enter(Collider& other) {
  // Does nothing once the script is unregistered, as its world is then null.
  if (World* w = world()) w->guard(*this, "OnTriggerEnter", [&] { on_trigger_enter(other); });
}
void Script::report_trigger_exit(Collider& other) {
  if (World* w = world()) w->guard(*this, "OnTriggerExit", [&] { on_trigger_exit(other); });
}
void Script::report_collision_enter(Collider& other) {
  if (World* w = world()) w->guard(*this, "OnCollisionEnter", [&] { on_collision_enter(other); });
}

}  // namespace br
