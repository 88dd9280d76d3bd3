/*
 * Keeps the sinks, their id counter and the on/off switch in one static state, and passes a
 * written line to the sinks in order.
 */
#include "platform/log/log.h"

#include <cstdio>
#include <vector>

namespace engine {
namespace {

struct SinkEntry {
  int id;
  LogSink sink;
};

struct LogState {
  std::vector<SinkEntry> sinks;
  int nextId = 1;
  bool enabled = true;
  bool writing = false;  // a sink that logs must not recurse forever
};

// Built on first use, so a log call made during another file's static initialisation finds it
// ready.
LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

int Log::AddSink(LogSink sink) {
  auto& s = State();
  // The entry takes the current id and the return raises it afterwards: the first sink gets 1, the
  // next 2, and removal frees no id for reuse.
  s.sinks.push_back({s.nextId, std::move(sink)});
  return s.nextId++;
}

void Log::RemoveSink(int id) {
  auto& sinks = State().sinks;
  std::erase_if(sinks, [id](const SinkEntry& e) { return e.id == id; });
}

void Log::ClearSinks() { State().sinks.clear(); }

void Log::AddStderrSink() {
  AddSink([](LogLevel level, std::string_view message) {
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(LogLevelName(level).size()),
                 LogLevelName(level).data(), static_cast<int>(message.size()), message.data());
  });
}

void Log::SetEnabled(bool enabled) { State().enabled = enabled; }
bool Log::Enabled() { return State().enabled; }

void Log::Write(LogLevel level, std::string_view message) {
  auto& s = State();
  // A line logged from inside a sink is dropped here, not queued.
  if (!s.enabled || s.writing) return;
  s.writing = true;
  // Copy so a sink may add or remove sinks while being called.
  auto sinks = s.sinks;
  for (auto& e : sinks) e.sink(level, message);
  s.writing = false;
}

}  // namespace engine
