#include "sim/run/steady_states.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <ostream>

#include "sim/host/app_host.h"
#include "sim/run/script_runner.h"
#include "sim/script/script.h"

namespace sim {

namespace {

// The states in the order a first play reaches them, each by the line of the shipped first play
// (content/scripts/demo) after which the app is in it: the first such line after the previous
// state's. Built on first use: test suites list the states while their statics are made.
const std::vector<SteadyState>& States() {
  static const std::vector<SteadyState> states = {
      {"plane_search", "wait until hint PLANEDETECTED timeout 10s"},
      {"popup_open", "wait 1s"},
      {"motion_menu", "wait 1.2s"},
      {"motion_playing", "wait until timeline Magic timeout 5s"},
  };
  return states;
}

std::string Trimmed(std::string_view line) {
  const size_t begin = line.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return {};
  return std::string(line.substr(begin, line.find_last_not_of(" \t\r") - begin + 1));
}

// The first play's lines up to the one that reaches `state`; false with the error when the script
// cannot be read or no longer has that line.
bool InputReaching(const SteadyState& state, const std::filesystem::path& file, std::string& text,
                   std::string* error) {
  std::ifstream in(file);
  if (!in) {
    *error = file.string() + ": the first play cannot be read";
    return false;
  }
  for (const SteadyState& s : States()) {
    std::string line;
    bool found = false;
    while (!found && std::getline(in, line)) {
      text += line + "\n";
      found = Trimmed(line) == s.until;
    }
    if (!found) {
      *error = fmt::format("{}: no line \"{}\" reaches the state {}", file.string(), s.until, s.name);
      return false;
    }
    if (s.name == state.name) return true;
  }
  *error = fmt::format("{} is not a steady state", state.name);
  return false;
}

}  // namespace

const std::vector<SteadyState>& SteadyStates() { return States(); }

void PrintTo(const SteadyState& state, std::ostream* out) { *out << state.name; }

std::unique_ptr<SteadyStateRun> SteadyStateRun::Start(const SteadyState& state, const std::string& dataFolder,
                                                      std::string* error,
                                                      const std::function<void(SimOptions&)>& adjust) {
  SimOptions options;
  options.device = DeviceProfile::For(engine::RuntimePlatform::Android, dataFolder);
  options.fresh = true;
  options.logEnabled = false;
  if (adjust) adjust(options);
  const std::filesystem::path content =
      options.contentDir.empty() ? std::filesystem::path(VELKIN_DEFAULT_CONTENT) : options.contentDir;
  const std::filesystem::path file = content / "scripts" / "demo";
  std::string text;
  if (!InputReaching(state, file, text, error)) return nullptr;
  std::vector<ScriptError> errors;
  const Script script = ParseScript(text, file.string(), errors);
  if (!errors.empty()) {
    *error = errors[0].ToString();
    return nullptr;
  }
  std::unique_ptr<SteadyStateRun> run(new SteadyStateRun());
  run->session_ = RunSession::Start(options, run->trace_, error);
  if (!run->session_) return nullptr;
  const RunResult result = run->session_->Runner().Run(script);
  if (!result.ok) {
    *error = result.failure;
    return nullptr;
  }
  return run;
}

SteadyStateRun::~SteadyStateRun() = default;

void SteadyStateRun::Step() { session_->Host().Step(); }

}  // namespace sim
