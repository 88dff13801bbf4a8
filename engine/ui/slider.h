// A UI slider: changing its value runs its bound calls with the new value. A rotary one is
// turned like a wheel (its value follows the pointer's angle round its centre, a quarter
// turn either way for the whole range); one that springs back returns to the middle of its
// range when let go.
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/bound_call.h"

namespace br {

class Slider : public Behaviour {
 public:
  float min_value = 0, max_value = 1;
  bool interactable = true;
  std::vector<BoundCall> on_value_changed;
  bool rotary = false;
  bool spring_back = false;

  float value() const { return value_; }
  void set_value(float v);
  // The pointer let go of it.
  void release();

 private:
  float value_ = 1;
};

}  // namespace br
