// Bound calls: stored as {"target": id, "component": type, "operation": name, "argument": v}.
#include "engine/ui/bound_call.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace br {

// Runs, describes, reads, writes and copies bound calls. A call keeps its type and operation as
// names, so from_json checks them against the registry when the data is read and run looks them up
// again on each call. run goes from the target to its component and then to the operation, and the
// first step that fails is logged under the caller's type and object name and ends the call. copy
// gives the duplicate a target of its own.
void BoundCall::run(const Component& caller, const json& override_argument) const {
  const std::string where = caller.type_name() + " on '" + caller.object().name() + "'";
  Object* t = target.get();
  if (!t) {
    Log::error(where + ": bound call " + operation + " has no target");
    return;
  }
  // Handled before the component lookup because this call acts on the object itself. An argument
  // that isn't a boolean changes nothing: a slider passing 0.3 leaves the target as it was.
  if (sets_activity()) {
    const json& on = override_argument.is_null() ? argument : override_argument;
    if (on.is_boolean()) t->set_active(on.get<bool>());
    return;
  }
  const TypeInfo* info = Registry::get().find(component);
  if (!info) {
    Log::error(where + ": bound call names unknown component type '" + component + "'");
    return;
  }
  Component* c = nullptr;
  // Types match by TypeInfo address, and the first match in component order wins, so a second
  // component of the same type is not reached.
  for (const auto& comp : t->components())
    if (comp->type() == info) {
      c = comp.get();
      break;
    }
  if (!c) {
    Log::error(where + ": '" + t->name() + "' has no " + component + " for " + operation);
    return;
  }
  const OpInfo* op = info->op(operation);
  if (!op) {
    Log::error(where + ": " + component + " has no operation " + operation);
    return;
  }
  // A null override means "use the authored argument"; otherwise the override replaces it, as when
  // a slider passes its new value.
  const json& arg = override_argument.is_null() ? argument : override_argument;
  World* w = t->world();
  // Captures locals by reference, so it is valid only while this function runs.
  auto run = [&] { call_operation(*c, *op, arg); };
  if (w)
    w->guard(*c, operation, run);
  else
    run();
}

std::string BoundCall::describe() const {
  std::string s = component + "." + operation;
  if (!argument.is_null()) s += "(" + argument.dump() + ")";
  if (Object* t = target.get()) s += " on " + t->path();
  return s;
}

json FieldTraits<BoundCall>::to_json(const BoundCall& c) {
  // A target that no longer resolves is written as null. A null argument is left out, which
  // from_json reads back as null.
  json j = {{"target", c.target ? json(c.target.get()->path()) : json(nullptr)},
            {"component", c.component},
            {"operation", c.operation}};
  if (!c.argument.is_null()) j["argument"] = c.argument;
  return j;
}

void FieldTraits<BoundCall>::from_json(BoundCall& c, const json& j, const ValueContext& ctx) {
  if (!j.is_object()) throw FieldError("expected {\"target\", \"component\", \"operation\"[, \"argument\"]}");
  // Rejecting unknown keys turns a misspelt "argumnet" into an error instead of a call that
  // silently lacks its argument.
  for (const auto& [k, v] : j.items())
    if (k != "target" && k != "component" && k != "operation" && k != "argument")
      throw FieldError("unknown key '" + k + "' in a bound call");
  if (!j.contains("component") || !j["component"].is_string()) throw FieldError("bound call needs \"component\"");
  if (!j.contains("operation") || !j["operation"].is_string()) throw FieldError("bound call needs \"operation\"");
  // Filled and checked apart from c, so a throw leaves c unchanged.
  BoundCall out;
  FieldTraits<Ref<Object>>::from_json(out.target, j.value("target", json(nullptr)), ctx);
  out.component = j["component"].get<std::string>();
  out.operation = j["operation"].get<std::string>();
  out.argument = j.value("argument", json(nullptr));
  if (out.component == "GameObject") {
    if (out.operation != "SetActive" || !out.argument.is_boolean())
      throw FieldError("a GameObject call is \"SetActive\" with true or false");
    c = std::move(out);
    return;
  }
  const TypeInfo* info = Registry::get().find(out.component);
  if (!info) throw FieldError("unknown component type '" + out.component + "'");
  const OpInfo* op = info->op(out.operation);
  if (!op) throw FieldError(out.component + " has no operation '" + out.operation + "'");
  // Compares two yes/no answers: an operation without an argument must have null here, and one
  // with an argument must have a value, even where a caller will override it. Only presence is
  // checked, not the kind.
  if ((op->arg == ArgKind::None) != out.argument.is_null())
    throw FieldError(out.component + "." + out.operation + " takes " + arg_kind_name(op->arg));
  c = std::move(out);
}

void FieldTraits<BoundCall>::copy(BoundCall& d, const BoundCall& s, const ValueContext& ctx) {
  d = s;
  // The plain copy still refers to the source's target, so remap_object picks the one that belongs
  // to the copy under ctx.
  d.target = remap_object(ctx, s.target.get());
}

}  // namespace br
