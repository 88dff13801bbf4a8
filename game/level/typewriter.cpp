// The typewriter's steps and registration.
#include "game/level/typewriter.h"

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

void Typewriter::on_awake() {
  world()->state<Ref<Typewriter>>() = this;
  label_ = object().get_component<Text>();
}

void Typewriter::start() {
  typed_.clear();
  elapsed_ = 0;
}

void Typewriter::update() {
  elapsed_ += world()->time().delta;
  while (elapsed_ >= character_interval && typed_.size() < text.size()) {
    const std::size_t pos = typed_.size();
    typed_ += text.substr(pos, character_length(text, pos));
    elapsed_ -= character_interval;
  }
  label_->text = typed_;
}

namespace {
const Registration<Typewriter> reg("TextTypeWritter", [](TypeBuilder<Typewriter>& t) {
  t.field("m_text", &Typewriter::text)
      .field("m_characterInterval", &Typewriter::character_interval)
      .instance_field("Instance")
      .readonly("m_partialText", &Typewriter::partial_text)
      .readonly("m_cumulativeDeltaTime", &Typewriter::cumulative_delta_time)
      .readonly("m_label", &Typewriter::label);
});
}  // namespace

}  // namespace br
