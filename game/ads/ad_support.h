// Shared plumbing of the ad scripts: reaching the outside services of the script's world,
// and completions from those services that run only while their script still exists, with a
// fault logged against the script (never thrown into the service). Depends on engine/core, sdk.
#pragma once
#include <string>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/fault.h"
#include "engine/core/world.h"

namespace br::ads {

// The world's service T; missing (the executable did not create the services) is a fault.
template <class T>
T& service(const Component& c, const char* what) {
  World* w = c.world();
  T* s = w ? w->template service<T>() : nullptr;
  if (!s) throw_fault(std::string("no ") + what + " service: the executable creates them (sdk/services.h)");
  return *s;
}

// Wraps `fn` as a service completion for `script`: dropped when the script is gone, run
// under the world's fault guard as operation `operation` otherwise.
template <class S, class F>
auto bound(S* script, std::string operation, F fn) {
  return [self = Ref<S>(script), operation = std::move(operation), fn = std::move(fn)](auto&&... args) mutable {
    S* s = self.get();
    if (!s || !s->world()) return;
    s->world()->guard(*s, operation, [&] { fn(std::forward<decltype(args)>(args)...); });
  };
}

}  // namespace br::ads
