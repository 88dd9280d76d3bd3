#pragma once
// Plays an input script on the app, frame by frame, checking its waits and expectations.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sim/run/input_commands.h"
#include "sim/script/script.h"

namespace sim {

class AppHost;
class Trace;
class TraceCollector;
struct TraceEvent;

struct RunResult {
  bool ok = true;
  std::string failure;  // "file:line: expected ...; saw ..."
  int failedLine = 0;   // the script line that failed (0: none, or bad input)
  bool badInput = false;  // stopped by bad input (a scene that cannot be loaded), not by the script
  int expectationsMet = 0;
  long long frames = 0;
  double simulatedSeconds = 0;
};

class ScriptRunner {
 public:
  ScriptRunner(AppHost& host, Trace& trace, TraceCollector& collector);
  ~ScriptRunner();
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  // Called after every frame (rendering frames, realtime pacing).
  void SetAfterFrame(std::function<void()> f) { afterFrame_ = std::move(f); }
  // Checked after every frame: a reason stops the run at once, as a failure (or as bad input).
  struct Stop {
    std::string reason;
    bool badInput = false;
    bool ended = false;  // the front end ended the run (its window closed): not a failure
  };
  void SetStopCheck(std::function<std::optional<Stop>()> f) { stopCheck_ = std::move(f); }
  // Called for "frame [name]".
  void SetFrameRequest(std::function<void(const std::string&)> f) { inputs_.SetFrameRequest(std::move(f)); }
  // Where the script's input reaches the app (a recorder observes it there).
  InputCommands& Inputs() { return inputs_; }

  RunResult Run(const Script& script);
  // The share of the script's commands done, 0..1 (for progress lines).
  double Progress() const { return commands_ ? static_cast<double>(done_) / static_cast<double>(commands_) : 0; }
  // Ends a running script after the frame in progress (a window closed while it played).
  void End() { endRequested_ = true; }
  // One frame, for a front end that gives its input as it comes (the preview window): the stop
  // the checks asked for, if any.
  std::optional<Stop> StepOnce();

 private:
  void Step();
  void StepFrames(int n);
  int FramesFor(const Duration& d) const;
  // Whether the condition holds; `seen` says what was seen instead.
  // Whether the condition holds; `seen` says what was seen instead. `happened` answers the
  // conditions on events (sound, log, ar, photo, url): whether a matching one was traced in the
  // span the condition looks at.
  bool Holds(const Condition& c, bool happened, std::string& seen);
  void Watch(const TraceEvent& e);
  bool Execute(const Command& cmd, RunResult& result, const std::string& file);

  AppHost& host_;
  Trace& trace_;
  TraceCollector& collector_;
  InputCommands inputs_;
  std::function<void()> afterFrame_;
  std::function<std::optional<Stop>()> stopCheck_;
  size_t done_ = 0, commands_ = 0;
  // Events are not kept: what the script will ask of them is watched as they pass. One flag per
  // `expect` on an event (from the start of the run), and one for the wait under way.
  struct EverWatch {
    const Condition* condition;
    bool happened = false;
  };
  std::vector<EverWatch> ever_;
  const Condition* waitingFor_ = nullptr;
  bool waitHappened_ = false;
  int sink_ = 0;
  bool endRequested_ = false;
};

}  // namespace sim
