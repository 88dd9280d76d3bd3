/*
 * Folds the checks made after a frame into one optional stop for the script runner, and carries
 * start-up log lines and unhandled errors into the trace until Stop.
 */
#include "sim/run/run_checks.h"

#include "platform/log/log.h"
#include "platform/rx/unhandled.h"
#include "sim/host/app_host.h"
#include "sim/host/content_watch.h"
#include "sim/monkey/invariants.h"
#include "sim/trace/trace.h"

namespace sim {

RunChecks::RunChecks(AppHost& host, Trace& trace)
    : host_(host), trace_(trace), invariants_(std::make_unique<Invariants>(host, trace)) {}
RunChecks::~RunChecks() = default;

// The order matters: content problems are traced even in a frame that stops the run, and an
// unloadable scene is returned as bad input (`true`) before the invariants are asked.
std::optional<ScriptRunner::Stop> RunChecks::AfterFrame() {
  for (std::string& problem : host_.Watch().TakeNew()) trace_.Add("content", std::move(problem));
  if (const auto& scene = host_.Watch().UnloadableScene()) return ScriptRunner::Stop{*scene, true};
  if (std::optional<std::string> broken = invariants_->AfterFrame()) return ScriptRunner::Stop{*broken, false};
  return std::nullopt;
}

std::optional<std::string> RunChecks::AfterRun() { return invariants_->AfterRun(); }

// Reads through the host, so it must be called while the host is alive.
int RunChecks::ContentErrors() const { return host_.Watch().Count(); }

// Both callbacks keep `trace` by reference, so it must outlive them.
StartupTrace::StartupTrace(Trace& trace) {
  sink_ = engine::Log::AddSink([&trace](engine::LogLevel level, std::string_view message) {
    trace.Add("log", std::string(message), {{"level", std::string(engine::LogLevelName(level))}});
  });
  listener_ = engine::UnhandledErrors::AddListener([&trace](std::string_view where, std::string_view what) {
    trace.Add("error", std::string(what), {{"where", std::string(where)}});
  });
}

StartupTrace::~StartupTrace() { Stop(); }

void StartupTrace::Stop() {
  // The destructor calls Stop again after an explicit one; the flag keeps the removals to one.
  if (stopped_) return;
  stopped_ = true;
  engine::Log::RemoveSink(sink_);
  engine::UnhandledErrors::RemoveListener(listener_);
}

}  // namespace sim
