// Start and end detection over the persistent pair set.
#include "engine/physics/contact_pairs.h"

#include "engine/physics/collider.h"

namespace br {

void ContactPairs::touch(Collider& a, Collider& b, ContactKind kind, std::vector<ContactEvent>& out) {
  // Keyed without order; reported in the order first seen.
  const Collider* lo = &a < &b ? &a : &b;
  const Collider* hi = &a < &b ? &b : &a;
  for (Pair& p : pairs_)
    if (p.lo == lo && p.hi == hi) {
      // Further contact points of a known pair only renew its stamp, so many points in one step
      // give one start.
      p.seen = scan_;
      return;
    }
  const Pair& p = pairs_.emplace_back(Pair{lo, hi, &a, &b, kind, scan_});
  out.push_back({kind == ContactKind::trigger ? ContactEvent::What::trigger_enter : ContactEvent::What::collision_enter,
                 p.a, p.b});
}

void ContactPairs::end_scan(std::vector<ContactEvent>& out) {
  std::erase_if(pairs_, [&](const Pair& p) {
    // A pair last seen in scan 10 survives scans 11 and 12 and goes in scan 13, when the
    // difference reaches 3.
    if (scan_ - p.seen < kGrace) return false;
    // Collision pairs end without an event.
    if (p.kind == ContactKind::trigger) out.push_back({ContactEvent::What::trigger_exit, p.a, p.b});
    return true;
  });
}

void ContactPairs::forget(const Collider& c) {
  // Keys are raw addresses, so a pair left here could match a later collider at the same address
  // and swallow its start.
  std::erase_if(pairs_, [&](const Pair& p) { return p.lo == &c || p.hi == &c; });
}

}  // namespace br
