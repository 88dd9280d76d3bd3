#pragma once
// Turns what happens in a run into trace events: scene and state changes, timelines, hints, popups,
// sounds, store writes, device-service calls, photos, log lines and unhandled errors.
#include <memory>

#include "sim/run/app_probe.h"
#include "sim/trace/trace.h"

namespace sim {

class AppHost;

class TraceCollector {
 public:
  TraceCollector(AppHost& host, Trace& trace);
  ~TraceCollector();
  TraceCollector(const TraceCollector&) = delete;
  TraceCollector& operator=(const TraceCollector&) = delete;

  // After every frame: compares what the app shows with the last frame.
  void AfterFrame();
  const AppSnapshot& Last() const { return snapshots_[last_]; }
  // Index of the next sound record / log line, for conditions that look "since".
  size_t SoundCount() const;

 private:
  struct Hooks;
  AppHost& host_;
  Trace& trace_;
  // The last frame's snapshot and the one before, which takes the next frame's: they trade places
  // every frame, and each keeps its storage.
  AppSnapshot snapshots_[2];
  int last_ = 0;
  size_t soundsSeen_ = 0;
  size_t arLinesSeen_ = 0;
  size_t callsSeen_ = 0;
  std::unique_ptr<Hooks> hooks_;
};

}  // namespace sim
