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

void gather_receivers(const Collider& c, std::vector<Ref<Script>>& out) {
  gather(c.object(), out);
  if (const Rigidbody* rb = c.attached_rigidbody(); rb && &rb->object() != &c.object()) gather(rb->object(), out);
}

void report(Script& s, ContactEvent::What what, Collider& other) {
  switch (what) {
    case ContactEvent::What::trigger_enter: s.report_trigger_enter(other); break;
    case ContactEvent::What::trigger_exit: s.report_trigger_exit(other); break;
    case ContactEvent::What::collision_enter: s.report_collision_enter(other); break;
  }
}

}  // namespace

void deliver_contact(ContactEvent::What what, Collider& a, Collider& b, std::vector<Ref<Script>>& to) {
  Ref<Collider> ra(&a), rb(&b);
  const std::size_t first = to.size();
  gather_receivers(a, to);
  const std::size_t middle = to.size();
  gather_receivers(b, to);
  const std::size_t last = to.size();
  // By index: a nested delivery may move the list.
  auto send = [&](std::size_t from, std::size_t end, Ref<Collider>& other) {
    for (std::size_t i = from; i < end; ++i) {
      if (!ra || !rb) return;
      // An earlier report may have switched this object off; inactive objects hear nothing.
      if (Script* p = to[i].get(); p && p->object().active_in_hierarchy()) report(*p, what, *other.get());
    }
  };
  send(first, middle, rb);
  send(middle, last, ra);
  to.resize(first);
}

}  // namespace br
