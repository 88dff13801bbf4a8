// Receivers are gathered before any call, because a report may add, disable or destroy
// components; each call checks that both colliders still exist and its object is active.
#include "engine/physics/contact_delivery.h"

#include <vector>

#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace br {
namespace {

// Reports reach every script of an active object, enabled or not, so a disabled script can
// enable itself in response.
void gather(const Object& o, std::vector<Ref<Script>>& out) {
  for (const auto& c : o.components())
    if (auto* s = dynamic_cast<Script*>(c.get())) out.emplace_back(s);
}

std::vector<Ref<Script>> receivers(const Collider& c) {
  std::vector<Ref<Script>> out;
  gather(c.object(), out);
  if (const Rigidbody* rb = c.attached_rigidbody(); rb && &rb->object() != &c.object()) gather(rb->object(), out);
  return out;
}

void report(Script& s, ContactEvent::What what, Collider& other) {
  switch (what) {
    case ContactEvent::What::trigger_enter: s.report_trigger_enter(other); break;
    case ContactEvent::What::trigger_exit: s.report_trigger_exit(other); break;
    case ContactEvent::What::collision_enter: s.report_collision_enter(other); break;
  }
}

}  // namespace

void deliver_contact(ContactEvent::What what, Collider& a, Collider& b) {
  Ref<Collider> ra(&a), rb(&b);
  auto to_a = receivers(a);
  auto to_b = receivers(b);
  auto send = [&](std::vector<Ref<Script>>& to, Ref<Collider>& other) {
    for (auto& s : to) {
      if (!ra || !rb) return;
      // An earlier report may have switched this object off; inactive objects hear nothing.
      if (Script* p = s.get(); p && p->object().active_in_hierarchy()) report(*p, what, *other.get());
    }
  };
  send(to_a, rb);
  send(to_b, ra);
}

}  // namespace br
