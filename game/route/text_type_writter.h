// TextTypeWritter: types `m_text` out on the text label of its own object, one character
// per `m_characterInterval` seconds of game time. Depends on engine/ui's Text.
#pragma once
#include <string>

#include "engine/core/script.h"
#include "engine/ui/text.h"

namespace br {

class TextTypeWritter : public Script {
 public:
  // A new text does not restart the typing: it goes on from the length already typed.
  std::string m_text;
  float m_characterInterval = 0.05f;
  // Published on wake, before the objective panel's start hands it its text.

  void on_awake() override;
  void start() override;
  void update() override;

  const std::string& partial_text() const { return m_partialText; }
  float cumulative_delta_time() const { return m_cumulativeDeltaTime; }
  Ref<Text> label() const { return m_label; }

 private:
  std::string m_partialText;
  float m_cumulativeDeltaTime = 0;
  Ref<Text> m_label;
};

}  // namespace br
