// The registry's tables and the value conversions shared by every field.
#include "engine/scene/registry.h"

#include "engine/core/require.h"

#include <cxxabi.h>

namespace br {

const char* kind_name(FieldKind k) {
  switch (k) {
    case FieldKind::Bool: return "bool";
    case FieldKind::Int: return "int";
    case FieldKind::Float: return "float";
    case FieldKind::String: return "string";
    case FieldKind::Vec3: return "vector";
    case FieldKind::Color: return "colour";
    case FieldKind::Quat: return "rotation";
    case FieldKind::ObjectRef: return "object reference";
    case FieldKind::ComponentRef: return "component reference";
    case FieldKind::Asset: return "asset";
    case FieldKind::Call: return "bound call";
    case FieldKind::List: return "array";
  }
  // Reached only by a value outside the enumerators. Having no default case lets compiler warnings
  // point out a kind added without a name.
  return "?";
}

const char* arg_kind_name(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "no argument";
    case ArgKind::String: return "a string";
    case ArgKind::Float: return "a number";
    case ArgKind::Int: return "a whole number";
    case ArgKind::Bool: return "true or false";
  }
  return "?";
}

// A reference to something outside the copied tree is not in the map and keeps its original
// target; null passes through unchanged.
Object* remap_object(const ValueContext& ctx, Object* o) {
  if (!o || !ctx.remap) return o;
  auto it = ctx.remap->find(o);
  return it == ctx.remap->end() ? o : it->second;
}

void FieldTraits<Vec3>::from_json(Vec3& v, const json& j, const ValueContext&) {
  // The size test must come before the indexing, as reading past the end of a const JSON array is
  // undefined. v is assigned only after every check, so a bad value leaves it as it was.
  if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
    throw FieldError("expected [x, y, z]");
  v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

void FieldTraits<Color>::from_json(Color& v, const json& j, const ValueContext&) {
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) throw FieldError("expected [r, g, b] or [r, g, b, a]");
  for (const auto& e : j)
    if (!e.is_number()) throw FieldError("expected [r, g, b] or [r, g, b, a]");
  // Three numbers mean an opaque colour: [1, 0, 0] gets alpha 1.
  v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
}

Object* referenced_object(const json& j, const ValueContext& ctx) {
  if (j.is_null()) return nullptr;
  if (!j.is_string()) throw FieldError("expected an object id or null");
  // A context without a resolver ends in the same error as an unknown id, instead of calling an
  // empty std::function.
  Object* o = ctx.resolve ? ctx.resolve(j.get<std::string>()) : nullptr;
  if (!o) throw FieldError("dangling reference '" + j.get<std::string>() + "'");
  return o;
}

void FieldTraits<Ref<Object>>::from_json(Ref<Object>& v, const json& j, const ValueContext& ctx) { v = referenced_object(j, ctx); }

// The first match wins. The pointer leads into the vector, so adding a field afterwards can
// invalidate it.
const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}
const OpInfo* TypeInfo::op(std::string_view n) const {
  for (const auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}
const StaticField* TypeInfo::static_field(std::string_view n) const {
  for (const auto& s : statics)
    if (s.name == n) return &s;
  return nullptr;
}

// Built on the first call, so Registration objects in different source files can use it during
// static initialisation, whichever runs first.
Registry& Registry::get() {
  static Registry r;
  return r;
}

const TypeInfo* Registry::find(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::find(const std::type_info& t) const {
  auto it = by_type_.find(t);
  return it == by_type_.end() ? nullptr : it->second;
}

// Sorted by name, because by_name_ is an ordered map.
std::vector<const TypeInfo*> Registry::all() const {
  std::vector<const TypeInfo*> out;
  for (const auto& [n, t] : by_name_) out.push_back(t.get());
  return out;
}

// Each TypeInfo lives in its own heap allocation, so its address holds while the tables grow. The
// returned reference is what TypeBuilder fills in afterwards, and components keep pointers to it.
TypeInfo& Registry::add(TypeInfo info) {
  auto p = std::make_unique<TypeInfo>(std::move(info));
  TypeInfo& ref = *p;
  by_type_[ref.type] = &ref;
  // by_name_ owns the entry and by_type_ only points to it; ref was taken earlier because p is
  // empty after this move.
  by_name_[ref.name] = std::move(p);
  return ref;
}

// Checks the JSON kind first, so that a mismatch is reported as a FieldError naming the operation.
// A Float operation accepts 3, but an Int one refuses 3.0; whether a whole number fits an int is
// checked later, inside op.call.
void call_operation(Component& c, const OpInfo& op, const json& arg) {
  bool ok = false;
  switch (op.arg) {
    case ArgKind::None: ok = true; break;
    case ArgKind::String: ok = arg.is_string(); break;
    case ArgKind::Float: ok = arg.is_number(); break;
    case ArgKind::Int: ok = arg.is_number_integer(); break;
    case ArgKind::Bool: ok = arg.is_boolean(); break;
  }
  if (!ok) throw FieldError(op.name + " takes " + arg_kind_name(op.arg));
  op.call(c, arg);
}

void delete_kept_fields(KeptFields* k) { delete k; }

KeptFields& kept_fields(Component& c) {
  // Storage is made on the first write, so a component without kept values carries none.
  if (!c.kept_) c.kept_.reset(new KeptFields);
  return *c.kept_;
}
// May be null: reading never creates the storage, and the getter made by TypeBuilder::keep then
// reports a default value.
const KeptFields* kept_fields(const Component& c) { return c.kept_.get(); }

// Leaves type_ null for an unregistered class, which type_name() allows for.
void prepare_component(Component& c, const std::type_info& type) { c.type_ = Registry::get().find(type); }

std::string registered_name(const std::type_info& type) {
  const TypeInfo* t = Registry::get().find(type);
  return t ? t->name : std::string("component of the needed type");
}

std::string Component::type_name() const {
  if (type_) return type_->name;
  int status = 0;
  // The demangler returns a malloc'd buffer, or null on failure. It is copied into out before
  // std::free, which accepts null.
  char* d = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
  std::string out = status == 0 && d ? d : typeid(*this).name();
  std::free(d);
  auto colon = out.rfind("::");
  // Drops the namespace: "br::Door" has its last "::" at 2, so the name starts at 4 and gives
  // "Door".
  return colon == std::string::npos ? out : out.substr(colon + 2);
}

}  // namespace br
