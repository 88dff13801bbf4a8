// A UI image with a fill amount (0 to 1) for bars and radial fills.
#pragma once
#include <algorithm>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace br {

class Image : public Behaviour {
 public:
  float fill_amount() const { return fill_; }
  void set_fill_amount(float f) { fill_ = std::clamp(f, 0.0f, 1.0f); }
  Color color{1, 1, 1, 1};
  std::string sprite;

 private:
  float fill_ = 1;
};

}  // namespace br
