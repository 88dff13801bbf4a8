// Typewriter: types `m_text` out on the text label of its own object, one character
// per `m_characterInterval` seconds of game time. Depends on engine/ui's Text.
#pragma once
#include <string>

#include "engine/core/script.h"
#include "engine/ui/text.h"

namespace br {

class Typewriter : public Script {
 public:
  // A new text does not restart the typing: it goes on from the length already typed.
  std::string text;
  float character_interval = 0.05f;
  // Published on wake, before the objective panel's start hands it its text.

  void on_awake() override;
  void start() override;
  void update() override;

  const std::string& partial_text() const { return typed_; }
  float cumulative_delta_time() const { return elapsed_; }
  Ref<Text> label() const { return label_; }

 private:
  std::string typed_;
  float elapsed_ = 0;
  Ref<Text> label_;
};

}  // namespace br
