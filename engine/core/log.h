// The engine log: one process-wide list of lines that scripts and services write to.
// Lines also go to standard error unless muted; the console's `log` command drains them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace br {

enum class LogLevel { info, warning, error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void info(std::string_view text) { write(LogLevel::info, text); }
  static void warning(std::string_view text) { write(LogLevel::warning, text); }
  static void error(std::string_view text) { write(LogLevel::error, text); }
  static void write(LogLevel level, std::string_view text);

  // Lines written since the last drain, oldest first.
  static std::vector<LogLine> drain();
  // Every line since process start (or since clear); tests read this.
  static const std::vector<LogLine>& history();
  static void clear();
  static bool contains(std::string_view fragment);
  static int error_count();
  static void set_echo(bool to_stderr);
};

}  // namespace br
