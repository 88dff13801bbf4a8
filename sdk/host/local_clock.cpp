// Local date-time arithmetic and text forms; the calendar work is left to the C library.
#include "sdk/host/local_clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "sdk/host/main_thread.h"

namespace br::sdk {

// Does date arithmetic on whole milliseconds of local time, converting to and from text as if it
// were UTC, so no zone or daylight-saving shift creeps in. Only machine_local_time() consults the
// machine's zone, adding its offset once. LocalClock sums its start, the queue's real time and the
// advances made so far.
LocalTime LocalTime::plus_seconds(double s) const { return {ms + std::llround(s * 1000.0)}; }

std::string to_string(LocalTime t) {
  // Rounds down before 1970 too: -1 ms gives second -1, which prints as 23:59:59 of the day
  // before, where plain division would give 0.
  std::time_t secs = static_cast<std::time_t>(t.ms >= 0 ? t.ms / 1000 : (t.ms - 999) / 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::optional<LocalTime> parse_local_time(const std::string& text) {
  std::tm tm{};
  int consumed = 0;
  // %n is not counted among the six fields; it records how much was read, so trailing text is
  // refused.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                  &tm.tm_min, &tm.tm_sec, &consumed) != 6 ||
      consumed != static_cast<int>(text.size()))
    return std::nullopt;
  if (tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 ||
      tm.tm_sec > 59 || tm.tm_hour < 0 || tm.tm_min < 0 || tm.tm_sec < 0)
    return std::nullopt;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  return LocalTime{static_cast<std::int64_t>(timegm(&tm)) * 1000};
}

LocalTime machine_local_time() {
  auto now = std::chrono::system_clock::now();
  std::time_t secs = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&secs, &local);
  return LocalTime{(static_cast<std::int64_t>(secs) + local.tm_gmtoff) * 1000};
}

LocalClock::LocalClock(const MainThreadQueue& queue, LocalTime start) : queue_(queue), start_(start) {}

LocalTime LocalClock::now() const { return {start_.ms + std::llround(queue_.now() * 1000.0) + offset_ms_}; }

bool LocalClock::advance(double seconds) {
  // Written as a negation so that NaN is refused along with negative amounts.
  if (!(seconds >= 0)) return false;
  offset_ms_ += std::llround(seconds * 1000.0);
  return true;
}

}  // namespace br::sdk
