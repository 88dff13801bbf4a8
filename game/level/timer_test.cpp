// The level countdown, its labels and the time-out, and TimerTest's registration.
// Depends on GamePlay for the failure and on the current selection for the level.
#include "game/level/timer_test.h"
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

void TimerTest::on_awake() { world()->state<Ref<TimerTest>>() = this; }

void TimerTest::start() {
  LevelsTimer();
  str = levelTime->text;
  // A limit that does not read as a number is logged and the level runs without a time-out;
  // the hit counter and the labels below still start as for every level.
  isTimer = world()->guard(*this, "Start", [&] { timer = static_cast<float>(parse_limit(str)); });
  hitCounter = 3;
  levelNo->text = " " + std::to_string(selection(*this).level_no);
  levelcoin = 0;
  levelcointext->text = " " + std::to_string(levelcoin);
}

void TimerTest::LevelsTimer() {
  const int level = selection(*this).level_no;
  if (level >= 1 && level <= static_cast<int>(kLimits.size())) levelTime->text = kLimits[level - 1];
}

void TimerTest::update() {
  timer -= world()->time().delta;
  timerMinuts = std::floor(timer / 60);
  timerSeconds = std::floor(std::fmod(timer, 60.0f));
  levelTime->text = two_digits(timerMinuts) + ":" + two_digits(timerSeconds);
  if (timer <= 0 && isTimer) {
    isTimer = false;
    start_sequence("loadFail", loadFail());
  }
  HitCounttext->text = " " + std::to_string(hitCounter);
  if (hitCounter == 2) HitCounttext->text = "2";
  if (hitCounter == 1) HitCounttext->text = "1";
  if (hitCounter <= 0) HitCounttext->text = "0";
}

Sequence TimerTest::loadFail() {
  world()->time().scale = 0;
  require_instance<GamePlay>(*world()).LevelFail();
  co_await wait(2.1);
}

namespace {
const Registration<TimerTest> reg("TimerTest", [](TypeBuilder<TimerTest>& t) {
  t.field("levelTime", &TimerTest::levelTime)
      .field("levelNo", &TimerTest::levelNo)
      .field("hitCounter", &TimerTest::hitCounter)
      .field("HitCounttext", &TimerTest::HitCounttext)
      .field("levelcoin", &TimerTest::levelcoin)
      .field("levelcointext", &TimerTest::levelcointext)
      .readonly("str", &TimerTest::limit_text)
      .field("timer", &TimerTest::timer)
      .field("timerMinuts", &TimerTest::timerMinuts)
      .field("timerSeconds", &TimerTest::timerSeconds)
      .readonly("isTimer", &TimerTest::timer_running)
      .instance_field("Instance");
});
}  // namespace

}  // namespace br
