// The persistent set of touching collider pairs. Each physics step marks the pairs it sees;
// pairs new to the set are contact starts, pairs no longer seen (for a few steps) are ends.
// Depends only on Collider (by reference); the physics world feeds and drains it.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/fault.h"

namespace br {

class Collider;

enum class ContactKind { trigger, collision };

struct ContactEvent {
  enum class What { trigger_enter, trigger_exit, collision_enter };
  What what;
  Ref<Collider> a, b;
};

class ContactPairs {
 public:
  ContactPairs() { pairs_.reserve(kTypicalPairs); }
  // One scan per step: begin, touch every pair in contact, end. A new pair is reported with
  // `a` first, and so is its end.
  void begin_scan() { ++scan_; }
  void touch(Collider& a, Collider& b, ContactKind kind, std::vector<ContactEvent>& out);
  void end_scan(std::vector<ContactEvent>& out);
  // Drops every pair of `c` without reporting its end (the collider left the world).
  void forget(const Collider& c);
  std::size_t size() const { return pairs_.size(); }

  // Scans a pair may go unseen before it ends: Bullet now and then drops a resting contact's
  // points for a step, which must not read as an end and a new start.
  static constexpr std::uint64_t kGrace = 3;
  // Room made up front, so a level's first contacts do not grow the lists.
  static constexpr std::size_t kTypicalPairs = 64;

 private:
  struct Pair {
    const Collider* lo;  // the key, without order
    const Collider* hi;
    Ref<Collider> a, b;
    ContactKind kind;
    std::uint64_t seen;
  };
  // A flat list: a level has tens of touching pairs, and a kept list stops allocating once
  // it has held the most of them.
  std::vector<Pair> pairs_;
  std::uint64_t scan_ = 0;
};

}  // namespace br
