#pragma once
// What a run checks after every frame besides the script: content errors (traced and counted), a
// scene that cannot be loaded (bad input: the run stops), and the invariants (the run stops).
#include <memory>
#include <optional>
#include <string>

#include "sim/run/script_runner.h"

namespace sim {

class AppHost;
class Trace;
class Invariants;

class RunChecks {
 public:
  RunChecks(AppHost& host, Trace& trace);
  ~RunChecks();
  RunChecks(const RunChecks&) = delete;
  RunChecks& operator=(const RunChecks&) = delete;

  // For ScriptRunner::SetStopCheck.
  std::optional<ScriptRunner::Stop> AfterFrame();
  // Once the host is gone: the store reads back what was stored.
  std::optional<std::string> AfterRun();
  int ContentErrors() const;

 private:
  AppHost& host_;
  Trace& trace_;
  std::unique_ptr<Invariants> invariants_;
};

// Replays log lines and unhandled errors of the app's start (store opening, the first scene) into
// the trace: attached before the host is made, detached once the run's own collector takes over.
class StartupTrace {
 public:
  explicit StartupTrace(Trace& trace);
  ~StartupTrace();
  void Stop();

 private:
  int sink_ = 0;
  int listener_ = 0;
  bool stopped_ = false;
};

}  // namespace sim
