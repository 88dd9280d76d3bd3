/*
 * Attaches a sink to the engine's log on construction and removes it on destruction; in between,
 * the sink appends to two lists that tests search or clear.
 */
#pragma once
// Collects log lines while alive.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/log/log.h"

namespace testing_support {

class LogCapture {
 public:
  LogCapture() {
    engine::Log::SetEnabled(true);
    id_ = engine::Log::AddSink([this](engine::LogLevel level, std::string_view m) {
      lines.push_back(std::string(m));
      levels.push_back(level);
    });
  }
  ~LogCapture() { engine::Log::RemoveSink(id_); }
  // The sink holds this object's address and id_ is removed once, so copying is ruled out.
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  bool Contains(std::string_view text) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  // Counts whole lines equal to the text, whereas Contains accepts a part of one.
  int Count(std::string_view text) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l == text; }));
  }
  void Clear() {
    lines.clear();
    levels.clear();
  }

  // Parallel to levels: the same index is the same message.
  std::vector<std::string> lines;
  std::vector<engine::LogLevel> levels;

 private:
  int id_;
};

}  // namespace testing_support
