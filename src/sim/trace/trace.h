#pragma once
// What happened in a run: every event with its simulated time and frame, as readable lines (for
// stdout) and as JSON Lines (for --trace FILE), and to every sink added (the script's conditions,
// the run's checks, the report) as it happens.
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sim {

struct TraceEvent {
  double time = 0;
  long long frame = 0;
  std::string kind;   // scene, state, timeline, hint, popup-open, popup-close, sound, store, device, photo, log, error, expect, ...
  std::string text;   // the event's main value
  std::vector<std::pair<std::string, std::string>> fields;  // extra details, in order

  std::string Readable() const;
  std::string JsonLine() const;
};

class Trace {
 public:
  void SetClock(std::function<double()> time, std::function<long long()> frame) {
    time_ = std::move(time);
    frame_ = std::move(frame);
  }
  // Readable lines go here as they happen (stdout in a normal run); null for none.
  void SetEcho(std::FILE* out) { echo_ = out; }
  bool OpenJsonLines(const std::string& path, std::string* error);

  void Add(std::string kind, std::string text, std::vector<std::pair<std::string, std::string>> fields = {});
  // Sinks see every later event, in the order added; the number is for RemoveSink. A sink may
  // not add events itself.
  int AddSink(std::function<void(const TraceEvent&)> sink);
  void RemoveSink(int id);
  // Events so far.
  long long Count() const { return count_; }
  // Whether Events() holds them. A run of any length keeps the same memory without (the
  // command line's runs: everything there reads the events through sinks); tools that look back
  // over a run keep them.
  // Turning it off lets go of those kept so far.
  void KeepEvents(bool keep) {
    keep_ = keep;
    if (!keep) std::vector<TraceEvent>().swap(events_);
  }
  const std::vector<TraceEvent>& Events() const { return events_; }
  // Events of one kind since index `from`.
  bool Has(const std::string& kind, const std::string& text, size_t from = 0) const;
  // Pushes written lines out to their files (a live session, watched while it runs).
  void Flush();
  void Close();
  ~Trace() { Close(); }

 private:
  std::function<double()> time_;
  std::function<long long()> frame_;
  std::vector<TraceEvent> events_;
  bool keep_ = true;
  std::vector<std::pair<int, std::function<void(const TraceEvent&)>>> sinks_;
  int nextSink_ = 1;
  long long count_ = 0;
  std::FILE* echo_ = nullptr;
  std::FILE* json_ = nullptr;
};

}  // namespace sim
