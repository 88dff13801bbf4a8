// Process-wide engine log.
#include "engine/core/log.h"

#include <cstdio>

namespace br {
namespace {
// Keeps every log line in one process-wide list, with an index marking how far drain() has read.
// Writing appends a line, counts errors and echoes to stderr unless muted; draining copies lines
// without removing them, so history() and contains() still see them.
struct LogState {
  std::vector<LogLine> history;
  std::size_t drained = 0;
  bool echo = true;
  int errors = 0;
};
LogState& state() {
  static LogState s;
  return s;
}
}  // namespace

void Log::write(LogLevel level, std::string_view text) {
  auto& s = state();
  s.history.push_back({level, std::string(text)});
  if (level == LogLevel::error) ++s.errors;
  if (s.echo) {
    const char* prefix = level == LogLevel::error ? "error: " : level == LogLevel::warning ? "warning: " : "";
    // A string_view need not end in a null, so its length is passed along.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
  }
}

std::vector<LogLine> Log::drain() {
  auto& s = state();
  // With 5 lines and drained at 3, this returns the last two.
  std::vector<LogLine> out(s.history.begin() + static_cast<std::ptrdiff_t>(s.drained), s.history.end());
  s.drained = s.history.size();
  return out;
}

const std::vector<LogLine>& Log::history() { return state().history; }

void Log::clear() {
  auto& s = state();
  s.history.clear();
  s.drained = 0;
  s.errors = 0;
}

bool Log::contains(std::string_view fragment) {
  for (const auto& line : state().history)
    if (line.text.find(fragment) != std::string::npos) return true;
  return false;
}

int Log::error_count() { return state().errors; }

void Log::set_echo(bool to_stderr) { state().echo = to_stderr; }

}  // namespace br
