#pragma once
// Plays an input script on the app, frame by frame, checking its waits and expectations.
#include <functional>
#include <optional>
#include <string>

#include "sim/run/input_commands.h"
#include "sim/script/script.h"

namespace sim {

class AppHost;
class Trace;
class TraceCollector;

struct RunResult {
  bool ok = true;
  std::string failure;  // "file:line: expected ...; saw ..."
  bool badInput = false;  // stopped by bad input (a scene that cannot be loaded), not by the script
  int expectationsMet = 0;
  long long frames = 0;
  double simulatedSeconds = 0;
};

class ScriptRunner {
 public:
  ScriptRunner(AppHost& host, Trace& trace, TraceCollector& collector);

  // Called after every frame (rendering frames, realtime pacing).
  void SetAfterFrame(std::function<void()> f) { afterFrame_ = std::move(f); }
  // Checked after every frame: a reason stops the run at once, as a failure (or as bad input).
  struct Stop {
    std::string reason;
    bool badInput = false;
  };
  void SetStopCheck(std::function<std::optional<Stop>()> f) { stopCheck_ = std::move(f); }
  // Called for "frame [name]".
  void SetFrameRequest(std::function<void(const std::string&)> f) { inputs_.SetFrameRequest(std::move(f)); }
  // Where the script's input reaches the app (a recorder observes it there).
  InputCommands& Inputs() { return inputs_; }

  RunResult Run(const Script& script);
  // One frame, for a front end that gives its input as it comes (the preview window): the stop
  // the checks asked for, if any.
  std::optional<Stop> StepOnce();

 private:
  void Step();
  void StepFrames(int n);
  int FramesFor(const Duration& d) const;
  // Whether the condition holds; `seen` says what was seen instead.
  bool Holds(const Condition& c, size_t sinceEvent, bool sinceStart, std::string& seen);
  bool Execute(const Command& cmd, RunResult& result, const std::string& file);

  AppHost& host_;
  Trace& trace_;
  TraceCollector& collector_;
  InputCommands inputs_;
  std::function<void()> afterFrame_;
  std::function<std::optional<Stop>()> stopCheck_;
};

}  // namespace sim
