// A text label of the authored UI.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace br {

class Text : public Behaviour {
 public:
  std::string text;
  Color color{1, 1, 1, 1};
  float font_size = 24;
};

}  // namespace br
