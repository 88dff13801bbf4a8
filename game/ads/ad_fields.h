// How the ad scripts' own value types travel through the type registry (scene files,
// console): tri-state and bool-array flags, the ad network's objects (their text form; only
// the network fills them), local times, ad positions, banner sizes and the authored records.
// Depends on engine/scene/registry.h and the sdk value types.
#pragma once
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "engine/scene/registry.h"
#include "sdk/ads/ad_types.h"
#include "sdk/host/local_clock.h"

namespace br {

// The registry has no kind for a record of named fields yet; records report as assets.
inline constexpr FieldKind kRecordKind = FieldKind::Asset;

template <>
struct FieldTraits<std::optional<bool>> {
  static constexpr FieldKind kind = FieldKind::Bool;
  static json to_json(const std::optional<bool>& v) { return v ? json(*v) : json(nullptr); }
  static void from_json(std::optional<bool>& v, const json& j, const ValueContext&) {
    if (j.is_null())
      v.reset();
    else if (j.is_boolean())
      v = j.get<bool>();
    else
      throw FieldError("expected true, false or null");
  }
  static void copy(std::optional<bool>& d, const std::optional<bool>& s, const ValueContext&) { d = s; }
};

template <>
struct FieldTraits<std::vector<bool>> {
  static constexpr FieldKind kind = FieldKind::List;
  static constexpr FieldKind element = FieldKind::Bool;
  static json to_json(const std::vector<bool>& v) {
    json a = json::array();
    for (bool b : v) a.push_back(b);
    return a;
  }
  static void from_json(std::vector<bool>& v, const json& j, const ValueContext&) {
    if (!j.is_array()) throw FieldError("expected an array");
    std::vector<bool> out;
    for (std::size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_boolean()) throw FieldError("[" + std::to_string(i) + "]: expected true or false");
      out.push_back(j[i].get<bool>());
    }
    v = std::move(out);
  }
  static void copy(std::vector<bool>& d, const std::vector<bool>& s, const ValueContext&) { d = s; }
};

// An ad network object held by a script: reported by its text form, set only at run time.
template <class T>
struct FieldTraits<std::shared_ptr<T>> {
  static constexpr FieldKind kind = FieldKind::String;
  static json to_json(const std::shared_ptr<T>& v) { return v ? json(v->to_string()) : json(nullptr); }
  static void from_json(std::shared_ptr<T>& v, const json& j, const ValueContext&) {
    if (!j.is_null()) throw FieldError("only the ad network fills this; a scene may leave it null");
    v.reset();
  }
  // A copied object starts without the original's ad.
  static void copy(std::shared_ptr<T>& d, const std::shared_ptr<T>&, const ValueContext&) { d.reset(); }
};

// A value authored as its text form: `to_text` writes it, `parse` reads it back (nothing
// when the text is not one), `expected` says what a bad text should have been.
template <class T, auto to_text, auto parse, const char* expected>
struct TextTraits {
  static constexpr FieldKind kind = FieldKind::String;
  static json to_json(const T& v) { return to_text(v); }
  static void from_json(T& v, const json& j, const ValueContext&) {
    std::optional<T> parsed = j.is_string() ? parse(j.get<std::string>()) : std::nullopt;
    if (!parsed) throw FieldError(expected);
    v = *parsed;
  }
  static void copy(T& d, const T& s, const ValueContext&) { d = s; }
};

inline constexpr char kLocalTimeExpected[] = "expected a local time \"YYYY-MM-DD HH:MM:SS\"";
template <>
struct FieldTraits<sdk::LocalTime>
    : TextTraits<sdk::LocalTime, static_cast<std::string (*)(sdk::LocalTime)>(sdk::to_string), sdk::parse_local_time,
                 kLocalTimeExpected> {};

// Enumerations authored as their number, checked against the range of names.
template <class E, int Count>
struct EnumTraits {
  static constexpr FieldKind kind = FieldKind::Int;
  static json to_json(const E& v) { return static_cast<int>(v); }
  static void from_json(E& v, const json& j, const ValueContext&) {
    if (!j.is_number_integer() || j.get<int>() < 0 || j.get<int>() >= Count)
      throw FieldError("expected a whole number from 0 to " + std::to_string(Count - 1));
    v = static_cast<E>(j.get<int>());
  }
  static void copy(E& d, const E& s, const ValueContext&) { d = s; }
};

template <>
struct FieldTraits<sdk::AdPosition> : EnumTraits<sdk::AdPosition, sdk::kAdPositionCount> {};

// Records: a struct of named fields, written as a JSON object. RecordLayout<R>::members lists
// them; absent keys keep their defaults, unknown keys are an error.
template <class R, class M>
struct Member {
  const char* name;
  M R::*ptr;
  using type = M;
};
template <class R, class M>
constexpr Member<R, M> member(const char* name, M R::*ptr) {
  return {name, ptr};
}

template <class R>
struct RecordLayout;

template <class R>
struct RecordTraits {
  static constexpr FieldKind kind = kRecordKind;
  static json to_json(const R& r) {
    json j = json::object();
    std::apply([&](auto... m) { ((j[m.name] = FieldTraits<typename decltype(m)::type>::to_json(r.*m.ptr)), ...); },
               RecordLayout<R>::members);
    return j;
  }
  static void from_json(R& r, const json& j, const ValueContext& ctx) {
    if (!j.is_object()) throw FieldError("expected an object of named fields");
    for (const auto& [key, value] : j.items()) {
      bool known = false;
      std::apply([&](auto... m) { ((known = known || key == m.name), ...); }, RecordLayout<R>::members);
      if (!known) throw FieldError("unknown field '" + key + "'");
    }
    std::apply(
        [&](auto... m) {
          auto one = [&](auto mem) {
            if (!j.contains(mem.name)) return;
            try {
              FieldTraits<typename decltype(mem)::type>::from_json(r.*mem.ptr, j[mem.name], ctx);
            } catch (const FieldError& e) {
              throw FieldError(std::string(mem.name) + ": " + e.what());
            }
          };
          (one(m), ...);
        },
        RecordLayout<R>::members);
  }
  static void copy(R& d, const R& s, const ValueContext& ctx) {
    std::apply([&](auto... m) { (FieldTraits<typename decltype(m)::type>::copy(d.*m.ptr, s.*m.ptr, ctx), ...); },
               RecordLayout<R>::members);
  }
};

}  // namespace br
