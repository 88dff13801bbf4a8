// The device's local date and time as the simulated services see it: a start moment plus the
// world's real time plus whatever tests and the console moved it forward. Whole milliseconds,
// so comparisons at an exact moment are exact. Depends on main_thread.h for real time.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace br::sdk {

class MainThreadQueue;

struct LocalTime {
  std::int64_t ms = 0;  // milliseconds since 1970-01-01 00:00 local time

  LocalTime plus_seconds(double s) const;
  double seconds_until(LocalTime later) const { return static_cast<double>(later.ms - ms) / 1000.0; }
  auto operator<=>(const LocalTime&) const = default;
};

// "2024-05-01 10:00:00"
std::string to_string(LocalTime t);
// Reads "YYYY-MM-DD HH:MM:SS"; nullopt when the text is not of that form.
std::optional<LocalTime> parse_local_time(const std::string& text);
// The machine's local time now; used only as the default start of a run.
LocalTime machine_local_time();

class LocalClock {
 public:
  LocalClock(const MainThreadQueue& queue, LocalTime start);

  LocalTime now() const;
  // Moves the clock forward; a negative amount is refused (returns false).
  bool advance(double seconds);
  double advanced_seconds() const { return static_cast<double>(offset_ms_) / 1000.0; }

 private:
  const MainThreadQueue& queue_;
  LocalTime start_;
  std::int64_t offset_ms_ = 0;
};

}  // namespace br::sdk
