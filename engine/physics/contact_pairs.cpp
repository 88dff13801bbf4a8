// Start and end detection over the persistent pair set.
#include "engine/physics/contact_pairs.h"

#include "engine/physics/collider.h"

namespace br {

void ContactPairs::touch(Collider& a, Collider& b, ContactKind kind, std::vector<ContactEvent>& out) {
  // Keyed without order; reported in the order first seen.
  const Collider* lo = &a < &b ? &a : &b;
  const Collider* hi = &a < &b ? &b : &a;
  auto [it, added] = pairs_.try_emplace(Key{lo, hi}, Pair{&a, &b, kind, scan_});
  it->second.seen = scan_;
  if (!added) return;
  out.push_back({kind == ContactKind::trigger ? ContactEvent::What::trigger_enter : ContactEvent::What::collision_enter,
                 it->second.a, it->second.b});
}

void ContactPairs::end_scan(std::vector<ContactEvent>& out) {
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (scan_ - it->second.seen < kGrace) {
      ++it;
      continue;
    }
    if (it->second.kind == ContactKind::trigger)
      out.push_back({ContactEvent::What::trigger_exit, it->second.a, it->second.b});
    it = pairs_.erase(it);
  }
}

void ContactPairs::forget(const Collider& c) {
  std::erase_if(pairs_, [&](const auto& kv) { return kv.first.a == &c || kv.first.b == &c; });
}

}  // namespace br
