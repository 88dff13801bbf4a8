// The level countdown, its labels and the time-out, and LevelTimer's registration.
// Depends on GamePlay for the failure and on the current selection for the level.
#include "game/level/level_timer.h"
#include "engine/core/require.h"

#include <array>
#include <charconv>
#include <cmath>

#include "engine/core/world.h"
#include "engine/scene/registry.h"
#include "game/level/game_play.h"
#include "game/state/selection.h"

namespace br {
namespace {
// Time limit texts by level number, the same in every mode.
constexpr std::array<const char*, 20> kLimits{"270", "280", "290", "300", "310", "320", "330", "340", "350", "360",
                                              "370", "380", "390", "185", "180", "170", "160", "150", "185", "180"};

// A decimal integer, optionally signed and surrounded by spaces, as the limit is authored.
int parse_limit(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  const auto last = text.find_last_not_of(" \t");
  if (first != std::string::npos) {
    const char* b = text.data() + first;
    const char* e = text.data() + last + 1;
    if (*b == '+') ++b;
    int value = 0;
    auto [p, ec] = std::from_chars(b, e, value);
    if (ec == std::errc() && p == e) return value;
  }
  throw_fault("levelTime text '" + text + "' is not a whole number of seconds");
}

// At least two digits, the sign in front: 4 -> "04", -1 -> "-01".
std::string two_digits(float v) {
  const long long n = static_cast<long long>(v);
  const std::string digits = std::to_string(n < 0 ? -n : n);
  return (n < 0 ? "-" : "") + (digits.size() < 2 ? "0" + digits : digits);
}
}  // namespace

void LevelTimer::on_awake() { world()->state<Ref<LevelTimer>>() = this; }

void LevelTimer::start() {
  levels_timer();
  str = level_time->text;
  // A limit that does not read as a number is logged and the level runs without a time-out;
  // the hit counter and the labels below still start as for every level.
  is_timer = world()->guard(*this, "Start", [&] { timer = static_cast<float>(parse_limit(str)); });
  hit_counter = 3;
  level_no->text = " " + std::to_string(selection(*this).level_no);
  levelcoin = 0;
  levelcointext->text = " " + std::to_string(levelcoin);
}

void LevelTimer::levels_timer() {
  const int level = selection(*this).level_no;
  if (level >= 1 && level <= static_cast<int>(kLimits.size())) level_time->text = kLimits[level - 1];
}

void LevelTimer::update() {
  timer -= world()->time().delta;
  timer_minutes = std::floor(timer / 60);
  timer_seconds = std::floor(std::fmod(timer, 60.0f));
  level_time->text = two_digits(timer_minutes) + ":" + two_digits(timer_seconds);
  if (timer <= 0 && is_timer) {
    is_timer = false;
    start_sequence("loadFail", load_fail());
  }
  hit_count_text->text = " " + std::to_string(hit_counter);
  if (hit_counter == 2) hit_count_text->text = "2";
  if (hit_counter == 1) hit_count_text->text = "1";
  if (hit_counter <= 0) hit_count_text->text = "0";
}

Sequence LevelTimer::load_fail() {
  world()->time().scale = 0;
  require_instance<GamePlay>(*world()).level_fail();
  co_await wait(2.1);
}

namespace {
const Registration<LevelTimer> reg("TimerTest", [](TypeBuilder<LevelTimer>& t) {
  t.field("levelTime", &LevelTimer::level_time)
      .field("levelNo", &LevelTimer::level_no)
      .field("hitCounter", &LevelTimer::hit_counter)
      .field("HitCounttext", &LevelTimer::hit_count_text)
      .field("levelcoin", &LevelTimer::levelcoin)
      .field("levelcointext", &LevelTimer::levelcointext)
      .readonly("str", &LevelTimer::limit_text)
      .field("timer", &LevelTimer::timer)
      .field("timerMinuts", &LevelTimer::timer_minutes)
      .field("timerSeconds", &LevelTimer::timer_seconds)
      .readonly("isTimer", &LevelTimer::timer_running)
      .instance_field("Instance");
});
}  // namespace

}  // namespace br
