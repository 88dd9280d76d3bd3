/*
 * Builds the parts of a run in the order they depend on each other and takes them down in reverse,
 * except that the checks outlive the host. Start wires the runner's stop check to the frame budget
 * and then to the checks. Finish closes the app before the final check.
 */
#include "sim/run/run_session.h"

#include <fmt/format.h>

#include "platform/loop/engine.h"
#include "sim/host/app_host.h"
#include "sim/monkey/planted_fault.h"
#include "sim/run/run_checks.h"
#include "sim/run/script_runner.h"
#include "sim/run/trace_collector.h"

namespace sim {

struct RunSession::Parts {
  std::unique_ptr<AppHost> host;
  std::unique_ptr<TraceCollector> collector;
  std::unique_ptr<RunChecks> checks;
  std::unique_ptr<ScriptRunner> runner;
  int contentErrors = 0;
  long long frameBudget = 0;
};

RunSession::RunSession() : parts_(std::make_unique<Parts>()) {}

// The runner and collector were built on the host, so they go before it. The checks are left to
// the Parts destructor and so go last, as in Finish.
RunSession::~RunSession() {
  parts_->runner.reset();
  parts_->collector.reset();
  parts_->host.reset();
}

std::unique_ptr<RunSession> RunSession::Start(const SimOptions& options, Trace& trace, std::string* error) {
  std::unique_ptr<RunSession> session(new RunSession());
  Parts& p = *session->parts_;
  StartupTrace startup(trace);
  p.host = AppHost::Create(options, error);
  if (!p.host) return nullptr;
  if (PlantedFault()) PlantedFault()(*p.host);
  p.collector = std::make_unique<TraceCollector>(*p.host, trace);
  // Detached only once the collector exists, so there is no gap between the two in which a
  // start-up line could be lost.
  startup.Stop();
  p.checks = std::make_unique<RunChecks>(*p.host, trace);
  p.runner = std::make_unique<ScriptRunner>(*p.host, trace, *p.collector);
  // Capturing `p` by reference is sound because Parts lives on the heap and stays put when the
  // session pointer is returned. The budget is read at each check, so it can be set after Start;
  // with 100, the stop comes when the frame count reaches 101.
  p.runner->SetStopCheck([&p]() -> std::optional<ScriptRunner::Stop> {
    if (p.frameBudget > 0 && p.host->Engine().GetTime().FrameCount() > p.frameBudget)
      return ScriptRunner::Stop{fmt::format("invariant no-hang: the run took more than its budget of {} frames", p.frameBudget)};
    return p.checks->AfterFrame();
  });
  return session;
}

AppHost& RunSession::Host() { return *parts_->host; }
TraceCollector& RunSession::Collector() { return *parts_->collector; }
ScriptRunner& RunSession::Runner() { return *parts_->runner; }
void RunSession::SetFrameBudget(long long frames) { parts_->frameBudget = frames; }
int RunSession::ContentErrors() const { return parts_->host ? parts_->checks->ContentErrors() : parts_->contentErrors; }

std::optional<std::string> RunSession::Finish() {
  Parts& p = *parts_;
  if (!p.host) return std::nullopt;
  // Saved now because the checks count through the host, which is about to go; ContentErrors
  // returns this copy afterwards.
  p.contentErrors = p.checks->ContentErrors();
  p.runner.reset();
  p.collector.reset();
  p.host.reset();
  return p.checks->AfterRun();
}

}  // namespace sim
