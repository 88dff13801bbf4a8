// The current selection: which mode, level and vehicle the player chose. One per world,
// never saved; the menu writes it and the gameplay scene reads it. Mode, level and vehicle
// only take the values the rules allow; 0 stands for "not chosen yet".
#pragma once
#include <string>

#include "engine/core/world.h"
#include "engine/scene/registry.h"

namespace br {

class Component;

// A choice from `lo` to `hi`, or 0 before one is made. Code assigns only allowed values;
// a scene file or the console asking for another is refused by the field's reader.
template <int Lo, int Hi>
struct Choice {
  static constexpr int lo = Lo, hi = Hi;
  int value = 0;

  Choice& operator=(int v) {
    value = v;
    return *this;
  }
  operator int() const { return value; }
  Choice& operator++() {
    ++value;
    return *this;
  }
  Choice& operator--() {
    --value;
    return *this;
  }
};

template <int Lo, int Hi>
struct FieldTraits<Choice<Lo, Hi>> {
  static constexpr FieldKind kind = FieldKind::Int;
  static json to_json(const Choice<Lo, Hi>& v) { return v.value; }
  static void from_json(Choice<Lo, Hi>& v, const json& j, const ValueContext& ctx) {
    int n = 0;
    FieldTraits<int>::from_json(n, j, ctx);
    if (n < Lo || n > Hi)
      throw FieldError("expected " + std::to_string(Lo) + " to " + std::to_string(Hi) + ", not " + std::to_string(n));
    v.value = n;
  }
  static void copy(Choice<Lo, Hi>& d, const Choice<Lo, Hi>& s, const ValueContext&) { d = s; }
};

inline constexpr int kModeCount = 3;
inline constexpr int kLevelCount = 15;
inline constexpr int kVehicleCount = 4;

// Declared in the order the menu script registers its statics.
struct Selection {
  Choice<1, kLevelCount> level_no;
  int sound_no = 0;    // declared; nothing reads or writes it
  int control_no = 0;  // declared; nothing reads or writes it
  Choice<1, kVehicleCount> car_number;
  Choice<1, kModeCount> mode;
  int truck = 0;       // stored under "SelectedTruck" when a vehicle is chosen
};

inline Selection& selection(World& w) { return w.state<Selection>(); }
// The selection of the component's world; a component outside a world is a script fault.
Selection& selection(const Component& c);

}  // namespace br
