#pragma once
// The app brought into each of its steady states through a run session, as a first play on
// Android reaches them: for the tests and benchmarks that look at a frame once nothing changes.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sim/run/run_session.h"
#include "sim/trace/trace.h"

namespace sim {

// Reached from a fresh start by the shipped first play (content/scripts/demo) up to a line of it.
struct SteadyState {
  std::string_view name;   // "plane_search", "popup_open", "motion_menu", "motion_playing"
  std::string_view until;  // the script's line after which the app is in this state
};

const std::vector<SteadyState>& SteadyStates();
void PrintTo(const SteadyState& state, std::ostream* out);

// A run session holding the app in one steady state.
class SteadyStateRun {
 public:
  // Null with the error when the app cannot be started or the script does not reach the state.
  // `adjust` may change the options (the room, the AR service) before the app starts.
  static std::unique_ptr<SteadyStateRun> Start(const SteadyState& state, const std::string& dataFolder,
                                               std::string* error,
                                               const std::function<void(SimOptions&)>& adjust = {});
  ~SteadyStateRun();
  // One frame of the app: the engine's frame with the simulated phone's share in it (input, the AR
  // service), without the run session's trace and checks after it.
  void Step();
  RunSession& Session() { return *session_; }

 private:
  SteadyStateRun() = default;
  Trace trace_;
  std::unique_ptr<RunSession> session_;
};

}  // namespace sim
