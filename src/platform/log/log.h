#pragma once
// The engine log: debug, warning and error lines delivered to sinks (stderr, the simulator's trace,
// a capture in tests). One process-wide switch silences every line, as a release build of the app
// asks for at start-up.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug, Warning, Error };

std::string_view LogLevelName(LogLevel level);

using LogSink = std::function<void(LogLevel, std::string_view message)>;

class Log {
 public:
  // Sinks are called in the order added; the returned id removes the sink again.
  static int AddSink(LogSink sink);
  static void RemoveSink(int id);
  // Drops every sink, stderr included (tests and the simulator install their own).
  static void ClearSinks();
  static void AddStderrSink();

  // The process-wide switch. While off, nothing reaches any sink.
  static void SetEnabled(bool enabled);
  static bool Enabled();

  static void Write(LogLevel level, std::string_view message);

  template <class... Args>
  static void Debug(fmt::format_string<Args...> format, Args&&... args) {
    if (Enabled()) Write(LogLevel::Debug, fmt::format(format, std::forward<Args>(args)...));
  }
  template <class... Args>
  static void Warning(fmt::format_string<Args...> format, Args&&... args) {
    if (Enabled()) Write(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
  }
  template <class... Args>
  static void Error(fmt::format_string<Args...> format, Args&&... args) {
    if (Enabled()) Write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
  }
};

}  // namespace engine
