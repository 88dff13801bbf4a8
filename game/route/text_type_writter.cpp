// The typewriter's steps and registration.
#include "game/route/text_type_writter.h"

#include "engine/core/world.h"
#include "engine/scene/registry.h"

namespace br {
namespace {
// Bytes of the character that starts at `pos`: a UTF-8 lead byte and its continuation bytes,
// so a label never shows half a character.
std::size_t character_length(const std::string& s, std::size_t pos) {
  std::size_t end = pos + 1;
  while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
  return end - pos;
}
}  // namespace

void TextTypeWritter::on_awake() {
  world()->state<Ref<TextTypeWritter>>() = this;
  m_label = object().get_component<Text>();
}

void TextTypeWritter::start() {
  m_partialText.clear();
  m_cumulativeDeltaTime = 0;
}

void TextTypeWritter::update() {
  m_cumulativeDeltaTime += world()->time().delta;
  while (m_cumulativeDeltaTime >= m_characterInterval && m_partialText.size() < m_text.size()) {
    const std::size_t pos = m_partialText.size();
    m_partialText += m_text.substr(pos, character_length(m_text, pos));
    m_cumulativeDeltaTime -= m_characterInterval;
  }
  m_label->text = m_partialText;
}

namespace {
const Registration<TextTypeWritter> reg("TextTypeWritter", [](TypeBuilder<TextTypeWritter>& t) {
  t.field("m_text", &TextTypeWritter::m_text)
      .field("m_characterInterval", &TextTypeWritter::m_characterInterval)
      .instance_field("Instance")
      .readonly("m_partialText", &TextTypeWritter::partial_text)
      .readonly("m_cumulativeDeltaTime", &TextTypeWritter::cumulative_delta_time)
      .readonly("m_label", &TextTypeWritter::label);
});
}  // namespace

}  // namespace br
