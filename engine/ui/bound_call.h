// A call that an authored control makes: an operation of a component on a target object,
// with an optional string, number or bool argument. Buttons and sliders hold lists of these.
// One call needs no component: "GameObject" "SetActive" with true or false shows or hides
// the target object itself (a toggle's marks, a button that hides itself).
#pragma once
#include <string>

#include "engine/scene/registry.h"

namespace br {

struct BoundCall {
  Ref<Object> target;
  std::string component;  // registered type name
  std::string operation;
  json argument;          // null: none

  // Runs the call; a missing target, type or operation is logged, never fatal.
  void run(const Component& caller, const json& override_argument = nullptr) const;
  // The "GameObject" "SetActive" call.
  bool sets_activity() const { return component == "GameObject" && operation == "SetActive"; }
  std::string describe() const;
};

template <>
struct FieldTraits<BoundCall> {
  static constexpr FieldKind kind = FieldKind::Call;
  static json to_json(const BoundCall& c);
  static void from_json(BoundCall& c, const json& j, const ValueContext& ctx);
  static void copy(BoundCall& d, const BoundCall& s, const ValueContext& ctx);
};

}  // namespace br
