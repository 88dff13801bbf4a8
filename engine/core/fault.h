// Script faults: the checked array and reference access every script goes through.
// A fault throws ScriptFault; the engine catches it at the hook or sequence that ran,
// logs one line naming script, object and operation, and carries on with the frame.
#pragma once
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace br {

class ScriptFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void throw_fault(std::string message);

// Anything a Ref can point at carries a life token; a Ref sees it expire on destruction.
class Tracked {
 public:
  Tracked() = default;
  Tracked(const Tracked&) : life_(std::make_shared<char>()) {}
  Tracked& operator=(const Tracked&) { return *this; }
  const std::shared_ptr<char>& life() const { return life_; }

 private:
  std::shared_ptr<char> life_ = std::make_shared<char>();
};

// A reference to an object or component that may be unset or destroyed; using it then is
// a fault, never undefined behaviour.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) life_ = p->life();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(o.get()) {}

  T* get() const { return life_.expired() ? nullptr : ptr_; }
  explicit operator bool() const { return get() != nullptr; }
  T& operator*() const { return checked(); }
  T* operator->() const { return &checked(); }
  T& checked() const {
    T* p = get();
    if (!p) throw_fault(std::string("missing reference (") + T::kind_name() + ")");
    return *p;
  }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<char> life_;
};

// Checked element access for authored arrays.
template <class V>
decltype(auto) at(V& values, long long index) {
  if (index < 0 || static_cast<std::size_t>(index) >= values.size())
    throw_fault("index " + std::to_string(index) + " outside an array of " + std::to_string(values.size()));
  return values[static_cast<std::size_t>(index)];
}

}  // namespace br
