#pragma once
// One run of the app, as `run` and the monkey make it: the host, the trace collector, the checks
// after every frame and the script runner over them. Start-up lines reach the trace too.
#include <memory>
#include <optional>
#include <string>

#include "sim/host/sim_options.h"

namespace sim {

class AppHost;
class RunChecks;
class ScriptRunner;
class Trace;
class TraceCollector;

class RunSession {
 public:
  // Null with the error (naming the file) when the options, content or start scene are unusable.
  static std::unique_ptr<RunSession> Start(const SimOptions& options, Trace& trace, std::string* error);
  ~RunSession();

  AppHost& Host();
  TraceCollector& Collector();
  ScriptRunner& Runner();
  int ContentErrors() const;
  // A run that goes past this many frames (0: no limit) has hung: it stops as a broken invariant.
  void SetFrameBudget(long long frames);
  // Ends the app (its store closes) and reads the store back; the broken invariant, if any. Once
  // called, only ContentErrors() may be used.
  std::optional<std::string> Finish();

 private:
  RunSession();
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace sim
