// Reaching what an authored scene must hold: a component an object must carry, or a world's
// single instance of a script. A missing one is a script fault naming what was looked for,
// never a null dereference. Depends on objects and the world.
#pragma once
#include <string>
#include <typeinfo>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace br {

// The registered name of a component type ("component of the needed type" if unregistered);
// defined with the type registry.
std::string registered_name(const std::type_info& type);

template <class T>
T& require_component(const Object& o) {
  if (T* c = o.get_component<T>()) return *c;
  throw_fault("'" + o.name() + "' has no " + registered_name(typeid(T)));
}

// The world's single instance of T (`World::state<Ref<T>>()`), as published by its script.
template <class T>
T& require_instance(World& w) {
  if (T* t = w.state<Ref<T>>().get()) return *t;
  throw_fault("no " + registered_name(typeid(T)) + " instance in this world");
}
// The instance in the world of `c`.
template <class T>
T& require_instance(const Component& c) {
  if (!c.world()) throw_fault("'" + c.object().name() + "' is in no world");
  return require_instance<T>(*c.world());
}

}  // namespace br
