/*
 * Gives tests a disposable folder, a record of log lines, and raw file reads and writes. Both
 * classes tie their effect to a scope: the constructor makes the folder or installs the log sink
 * and the destructor undoes it, so neither may be copied. The file functions work in binary mode,
 * so bytes pass through without newline translation.
 */
#pragma once
// Helpers for the key-value store tests: a temporary folder, a log capture and file bytes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/log/log.h"

namespace engine::store_test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp overwrites the six X characters in place, so the pattern must be a writable string,
    // and the finished name is read back from it.
    std::string pattern = (std::filesystem::temp_directory_path() / "velkin-store-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed for " << pattern;
    path_ = pattern;
  }
  ~TempFolder() {
    // The error_code overload reports failure through ec, so a failed removal does not throw out
    // of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Records every log line written while it lives.
class LogCapture {
 public:
  LogCapture() {
    // The sink holds this object's address and copies each message into a string of its own.
    id_ = Log::AddSink(
        [this](LogLevel level, std::string_view message) { lines_.emplace_back(level, message); });
  }
  ~LogCapture() { Log::RemoveSink(id_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> Lines(LogLevel level) const {
    std::vector<std::string> result;
    for (const auto& [lineLevel, message] : lines_) {
      if (lineLevel == level) result.push_back(message);
    }
    return result;
  }
  std::vector<std::string> Errors() const { return Lines(LogLevel::Error); }
  std::size_t Count() const { return lines_.size(); }
  void Clear() { lines_.clear(); }

 private:
  int id_ = 0;
  std::vector<std::pair<LogLevel, std::string>> lines_;
};

inline std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace engine::store_test
