// A UI slider: changing its value runs its bound calls with the new value.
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

  float value() const { return value_; }
  void set_value(float v);

 private:
  float value_ = 1;
};

}  // namespace br
