// The type and field registry: every component type registers its name, fields and public
// operations once, next to its class. Scene files, buttons, the console and the copier of
// objects all go through it. Values travel as JSON: references as ids (scene files) or
// object paths (console).
#pragma once
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace br {

using json = nlohmann::json;

// A value of the wrong kind for a field; the loader adds file and path.
class FieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class FieldKind { Bool, Int, Float, String, Vec3, Color, Quat, ObjectRef, ComponentRef, Asset, Call, List };
const char* kind_name(FieldKind k);

struct Material;

// How references are read and written by the current caller.
struct ValueContext {
  // Id (scene file) or path (console) to object; nullptr when unknown.
  std::function<Object*(const std::string&)> resolve;
  // Material by name; nullptr when unknown.
  using FindMaterial = std::function<std::shared_ptr<Material>(const std::string&)>;
  FindMaterial find_material;
  // Copies of objects remap references that point inside the copied tree.
  const std::unordered_map<const Object*, Object*>* remap = nullptr;
};

Object* remap_object(const ValueContext& ctx, Object* o);
// The object a reference value names: null for null; a dangling or malformed one throws.
Object* referenced_object(const json& j, const ValueContext& ctx);

template <class T, class Enable = void>
struct FieldTraits;  // specialised per value type

template <>
struct FieldTraits<bool> {
  static constexpr FieldKind kind = FieldKind::Bool;
  static json to_json(const bool& v) { return v; }
  static void from_json(bool& v, const json& j, const ValueContext&) {
    if (!j.is_boolean()) throw FieldError("expected true or false");
    v = j.get<bool>();
  }
  static void copy(bool& d, const bool& s, const ValueContext&) { d = s; }
};

// Whole numbers: a value that is not whole, or that the field's type cannot hold, is an
// error, never a wrapped or undefined conversion.
template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static constexpr FieldKind kind = FieldKind::Int;
  static json to_json(const T& v) { return v; }
  static void from_json(T& v, const json& j, const ValueContext&) {
    using Limits = std::numeric_limits<T>;
    bool fits = false;
    if (j.is_number_unsigned())
      fits = j.get<std::uint64_t>() <= static_cast<std::uint64_t>(Limits::max());
    else if (j.is_number_integer())
      fits = j.get<std::int64_t>() >= static_cast<std::int64_t>(Limits::min()) &&
             (j.get<std::int64_t>() < 0 || static_cast<std::uint64_t>(j.get<std::int64_t>()) <= static_cast<std::uint64_t>(Limits::max()));
    else if (j.is_number_float()) {
      const double d = j.get<double>();
      if (!std::isfinite(d) || std::trunc(d) != d) throw FieldError("expected a whole number");
      // max() + 1 is a power of two, so the bound is exact as a double.
      fits = d >= static_cast<double>(Limits::min()) && d < static_cast<double>(Limits::max()) + 1.0;
    } else {
      throw FieldError("expected a whole number");
    }
    if (!fits)
      throw FieldError("expected a whole number from " + std::to_string(Limits::min()) + " to " +
                       std::to_string(Limits::max()) + ", not " + j.dump());
    v = j.is_number_float() ? static_cast<T>(j.get<double>()) : j.get<T>();
  }
  static void copy(T& d, const T& s, const ValueContext&) { d = s; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static constexpr FieldKind kind = FieldKind::Float;
  static json to_json(const T& v) { return v; }
  static void from_json(T& v, const json& j, const ValueContext&) {
    if (!j.is_number()) throw FieldError("expected a number");
    v = j.get<T>();
  }
  static void copy(T& d, const T& s, const ValueContext&) { d = s; }
};

template <>
struct FieldTraits<std::string> {
  static constexpr FieldKind kind = FieldKind::String;
  static json to_json(const std::string& v) { return v; }
  static void from_json(std::string& v, const json& j, const ValueContext&) {
    if (!j.is_string()) throw FieldError("expected a string");
    v = j.get<std::string>();
  }
  static void copy(std::string& d, const std::string& s, const ValueContext&) { d = s; }
};

template <>
struct FieldTraits<Vec3> {
  static constexpr FieldKind kind = FieldKind::Vec3;
  static json to_json(const Vec3& v) { return json::array({v.x, v.y, v.z}); }
  static void from_json(Vec3& v, const json& j, const ValueContext&);
  static void copy(Vec3& d, const Vec3& s, const ValueContext&) { d = s; }
};

template <>
struct FieldTraits<Color> {
  static constexpr FieldKind kind = FieldKind::Color;
  static json to_json(const Color& v) { return json::array({v.r, v.g, v.b, v.a}); }
  static void from_json(Color& v, const json& j, const ValueContext&);
  static void copy(Color& d, const Color& s, const ValueContext&) { d = s; }
};

template <>
struct FieldTraits<Ref<Object>> {
  static constexpr FieldKind kind = FieldKind::ObjectRef;
  static json to_json(const Ref<Object>& v) { return v ? json(v.get()->path()) : json(nullptr); }
  static void from_json(Ref<Object>& v, const json& j, const ValueContext& ctx);
  static void copy(Ref<Object>& d, const Ref<Object>& s, const ValueContext& ctx) { d = remap_object(ctx, s.get()); }
};

template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static constexpr FieldKind kind = FieldKind::ComponentRef;
  static json to_json(const Ref<T>& v) { return v ? json(v.get()->object().path()) : json(nullptr); }
  static void from_json(Ref<T>& v, const json& j, const ValueContext& ctx) {
    Object* o = referenced_object(j, ctx);
    if (!o) {
      v = nullptr;
      return;
    }
    T* c = o->get_component<T>();
    if (!c) throw FieldError("object '" + j.get<std::string>() + "' has no component of the referenced type");
    v = c;
  }
  static void copy(Ref<T>& d, const Ref<T>& s, const ValueContext& ctx) {
    T* src = s.get();
    if (!src) {
      d = nullptr;
      return;
    }
    Object* o = remap_object(ctx, &src->object());
    if (o == &src->object()) {
      d = src;
      return;
    }
    // The same component position on the copy.
    const auto& from = src->object().components();
    for (std::size_t i = 0; i < from.size(); ++i)
      if (from[i].get() == src && i < o->components().size()) {
        d = dynamic_cast<T*>(o->components()[i].get());
        return;
      }
    d = nullptr;
  }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static constexpr FieldKind kind = FieldKind::List;
  static constexpr FieldKind element = FieldTraits<T>::kind;
  static json to_json(const std::vector<T>& v) {
    json a = json::array();
    for (const auto& e : v) a.push_back(FieldTraits<T>::to_json(e));
    return a;
  }
  static void from_json(std::vector<T>& v, const json& j, const ValueContext& ctx) {
    if (!j.is_array()) throw FieldError("expected an array");
    std::vector<T> out(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      try {
        FieldTraits<T>::from_json(out[i], j[i], ctx);
      } catch (const FieldError& e) {
        throw FieldError("[" + std::to_string(i) + "]: " + e.what());
      }
    }
    v = std::move(out);
  }
  static void copy(std::vector<T>& d, const std::vector<T>& s, const ValueContext& ctx) {
    d.resize(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) FieldTraits<T>::copy(d[i], s[i], ctx);
  }
};

// Values of authored fields that no code reads: scene files and the console still set and
// show them by name, but they are data of the component, not C++ members.
struct KeptFields {
  struct Value {
    virtual ~Value() = default;
  };
  template <class V>
  struct Typed : Value {
    V value{};
  };
  std::map<std::string, std::unique_ptr<Value>, std::less<>> values;

  template <class V>
  V& get(const std::string& name) {
    auto& slot = values[name];
    if (!slot) slot = std::make_unique<Typed<V>>();
    return static_cast<Typed<V>&>(*slot).value;
  }
  template <class V>
  const V* find(std::string_view name) const {
    auto it = values.find(name);
    return it == values.end() ? nullptr : &static_cast<const Typed<V>&>(*it->second).value;
  }
};
KeptFields& kept_fields(Component& c);
const KeptFields* kept_fields(const Component& c);

struct FieldInfo {
  std::string name;
  FieldKind kind;
  FieldKind element = FieldKind::List;  // for lists
  std::function<json(const Component&)> get;
  std::function<void(Component&, const json&, const ValueContext&)> set;
  std::function<void(Component&, const Component&, const ValueContext&)> copy;
};

enum class ArgKind { None, String, Float, Int, Bool };
const char* arg_kind_name(ArgKind k);

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const json&)> call;
};

// A field of the type rather than of one component, such as the current selection or an
// `Instance` singleton; its value lives in the world it is asked in.
struct StaticField {
  std::string name;
  FieldKind kind;
  std::function<json(World&)> get;
  std::function<void(World&, const json&)> set;
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  std::vector<StaticField> statics;

  const FieldInfo* field(std::string_view n) const;
  const OpInfo* op(std::string_view n) const;
  const StaticField* static_field(std::string_view n) const;
};

struct Registry {
  static Registry& get();
  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(const std::type_info& t) const;
  std::vector<const TypeInfo*> all() const;
  TypeInfo& add(TypeInfo info);

 private:
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> by_name_;
  std::unordered_map<std::type_index, TypeInfo*> by_type_;
};

// Calls an operation with a JSON argument (null for none); throws FieldError on a bad one.
void call_operation(Component& c, const OpInfo& op, const json& arg);

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // `member` may belong to a base of T, so a large script can keep its fields in parts.
  template <class M, class B>
  TypeBuilder& field(std::string name, M B::*base_member) {
    static_assert(std::is_base_of_v<B, T>);
    M T::*member = base_member;
    using Tr = FieldTraits<M>;
    FieldInfo f;
    f.name = std::move(name);
    f.kind = Tr::kind;
    if constexpr (Tr::kind == FieldKind::List) f.element = Tr::element;
    f.get = [member](const Component& c) { return Tr::to_json(static_cast<const T&>(c).*member); };
    f.set = [member](Component& c, const json& j, const ValueContext& ctx) { Tr::from_json(static_cast<T&>(c).*member, j, ctx); };
    f.copy = [member](Component& d, const Component& s, const ValueContext& ctx) {
      Tr::copy(static_cast<T&>(d).*member, static_cast<const T&>(s).*member, ctx);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A field reached through accessors (engine components keep their state private); the
  // accessors may belong to a base class of T.
  template <class G, class S, class C1, class C2>
  TypeBuilder& property(std::string name, G (C1::*getter)() const, void (C2::*setter)(S)) {
    static_assert(std::is_base_of_v<C1, T> && std::is_base_of_v<C2, T>);
    using Plain = std::remove_cvref_t<G>;
    using Tr = FieldTraits<Plain>;
    FieldInfo f;
    f.name = std::move(name);
    f.kind = Tr::kind;
    if constexpr (Tr::kind == FieldKind::List) f.element = Tr::element;
    f.get = [getter](const Component& c) { return Tr::to_json((static_cast<const T&>(c).*getter)()); };
    f.set = [setter](Component& c, const json& j, const ValueContext& ctx) {
      Plain v{};
      Tr::from_json(v, j, ctx);
      (static_cast<T&>(c).*setter)(v);
    };
    f.copy = [getter, setter](Component& d, const Component& s, const ValueContext& ctx) {
      Plain v{};
      Tr::copy(v, (static_cast<const T&>(s).*getter)(), ctx);
      (static_cast<T&>(d).*setter)(v);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // An authored field that no code reads, kept as data of the component (KeptFields).
  template <class V>
  TypeBuilder& keep(std::string name) {
    using Tr = FieldTraits<V>;
    FieldInfo f;
    f.name = name;
    f.kind = Tr::kind;
    if constexpr (Tr::kind == FieldKind::List) f.element = Tr::element;
    f.get = [name](const Component& c) {
      const KeptFields* k = kept_fields(c);
      const V* v = k ? k->find<V>(name) : nullptr;
      return Tr::to_json(v ? *v : V{});
    };
    f.set = [name](Component& c, const json& j, const ValueContext& ctx) {
      V v{};
      Tr::from_json(v, j, ctx);
      kept_fields(c).get<V>(name) = std::move(v);
    };
    f.copy = [name](Component& d, const Component& s, const ValueContext& ctx) {
      const KeptFields* k = kept_fields(s);
      if (const V* v = k ? k->find<V>(name) : nullptr) Tr::copy(kept_fields(d).get<V>(name), *v, ctx);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // Reported by the console and `get`; scene files cannot set it.
  template <class G, class C>
  TypeBuilder& readonly(std::string name, G (C::*getter)() const) {
    static_assert(std::is_base_of_v<C, T>);
    using Tr = FieldTraits<std::remove_cvref_t<G>>;
    FieldInfo f;
    f.name = std::move(name);
    f.kind = Tr::kind;
    f.get = [getter](const Component& c) { return Tr::to_json((static_cast<const T&>(c).*getter)()); };
    f.set = [](Component&, const json&, const ValueContext&) { throw FieldError("read-only"); };
    f.copy = [](Component&, const Component&, const ValueContext&) {};
    info_.fields.push_back(std::move(f));
    return *this;
  }

  TypeBuilder& op(std::string name, void (T::*fn)()) {
    info_.ops.push_back({std::move(name), ArgKind::None, [fn](Component& c, const json&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  TypeBuilder& op(std::string name, void (T::*fn)(std::string)) {
    info_.ops.push_back({std::move(name), ArgKind::String,
                         [fn](Component& c, const json& a) { (static_cast<T&>(c).*fn)(a.get<std::string>()); }});
    return *this;
  }
  TypeBuilder& op(std::string name, void (T::*fn)(float)) {
    info_.ops.push_back({std::move(name), ArgKind::Float,
                         [fn](Component& c, const json& a) { (static_cast<T&>(c).*fn)(a.get<float>()); }});
    return *this;
  }
  TypeBuilder& op(std::string name, void (T::*fn)(int)) {
    info_.ops.push_back({std::move(name), ArgKind::Int,
                         [fn](Component& c, const json& a) {
                           int v = 0;
                           FieldTraits<int>::from_json(v, a, ValueContext{});  // range-checked, never wrapped
                           (static_cast<T&>(c).*fn)(v);
                         }});
    return *this;
  }
  TypeBuilder& op(std::string name, void (T::*fn)(bool)) {
    info_.ops.push_back({std::move(name), ArgKind::Bool,
                         [fn](Component& c, const json& a) { (static_cast<T&>(c).*fn)(a.get<bool>()); }});
    return *this;
  }

  // A field whose value `slot` finds in the world it is asked in.
  template <class V>
  TypeBuilder& static_field(std::string name, V& (*slot)(World&)) {
    using Tr = FieldTraits<V>;
    info_.statics.push_back({std::move(name), Tr::kind, [slot](World& w) { return Tr::to_json(slot(w)); },
                             [slot](World& w, const json& j) { Tr::from_json(slot(w), j, ValueContext{}); }});
    return *this;
  }
  // The world's single instance of T, kept as `World::state<Ref<T>>()`.
  TypeBuilder& instance_field(std::string name) {
    return static_field<Ref<T>>(std::move(name), [](World& w) -> Ref<T>& { return w.state<Ref<T>>(); });
  }

 private:
  TypeInfo& info_;
};

// Registers T under `name` at static-initialisation time; the libraries holding these are
// linked whole so no registration is dropped.
template <class T>
struct Registration {
  template <class F>
  Registration(const char* name, F&& describe) {
    TypeInfo info;
    info.name = name;
    info.type = typeid(T);
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
      info.create = [] {
        auto c = std::make_unique<T>();
        if constexpr (std::is_base_of_v<Script, T>) configure_script(*c);
        prepare_component(*c, typeid(T));
        return std::unique_ptr<Component>(std::move(c));
      };
    }
    TypeInfo& stored = Registry::get().add(std::move(info));
    TypeBuilder<T> b(stored);
    if constexpr (std::is_base_of_v<Behaviour, T>)
      b.property("enabled", &Behaviour::enabled, &Behaviour::set_enabled);
    describe(b);
  }
};

}  // namespace br
