// Reaching a component that an authored object must carry: a missing one is a script fault
// naming the object and the type, never a null dereference. Depends on the type registry.
#pragma once
#include <string>

#include "engine/core/object.h"
#include "engine/scene/registry.h"

namespace br {

template <class T>
T& require_component(const Object& o) {
  if (T* c = o.get_component<T>()) return *c;
  const TypeInfo* t = Registry::get().find(typeid(T));
  throw_fault("'" + o.name() + "' has no " + (t ? t->name : std::string("component of the needed type")));
}

}  // namespace br
