/*
 * Declares the options of the monkey subcommand and, once they are parsed, runs the monkey and
 * prints its report. AddMonkeyCommand and RunMonkeyCommand share one static Flags: the first binds
 * the options to it, the parser fills it, and the second copies it into MonkeyOptions. They must
 * therefore be called in that order, with the parsing in between.
 */
#include "sim/monkey/monkey_command.h"

#include <CLI/CLI.hpp>

#include <cstdio>

#include "sim/cli/profile_file.h"
#include "sim/monkey/monkey.h"

namespace sim {
namespace {

// RunMonkeyCommand copies these over the defaults of MonkeyOptions, so the numbers here are the
// ones that count on the command line; the help texts repeat them.
struct Flags {
  std::string seed = "1";
  long long events = 10000;
  int eventsPerRun = 600;
  long long frameBudget = 60000;
  std::string data = "out/monkey";
  std::string out;
  std::string content;
  bool noShrink = false;
  float photoScale = MonkeyOptions{}.photoScale;
};

// CLI11 writes to the bound fields after AddMonkeyCommand has returned, so they need static
// lifetime.
Flags& TheFlags() {
  static Flags flags;
  return flags;
}

}  // namespace

CLI::App* AddMonkeyCommand(CLI::App& app) {
  Flags& f = TheFlags();
  CLI::App* monkey = app.add_subcommand("monkey", "play the app with a seeded random user, checking every invariant");
  monkey->add_option("--seed", f.seed, "seed of the random user (default 1)");
  // Zero and negative counts are turned down while parsing and do not reach RunMonkey.
  monkey->add_option("--events", f.events, "user events in all runs together (default 10000)")->check(CLI::PositiveNumber);
  monkey->add_option("--run-events", f.eventsPerRun, "user events per run (default 600)")->check(CLI::PositiveNumber);
  monkey->add_option("--frame-budget", f.frameBudget, "frames a run may take before it counts as hung (default 60000)")
      ->check(CLI::PositiveNumber);
  monkey->add_option("--data", f.data, "folder for the runs' data (default out/monkey)");
  monkey->add_option("--out", f.out, "where the shrunk failing script goes (default DATA/failure.script)");
  monkey->add_option("--content", f.content, "content folder (default: the built-in one)");
  monkey->add_flag("--no-shrink", f.noShrink, "write the failing run's whole script");
  monkey->add_option("--photo-scale", f.photoScale,
                     "photos drawn at this fraction of the screen's size (default 0.125; 1: every pixel)")
      ->check(CLI::Range(0.01f, 1.0f));
  return monkey;
}

// Returns 0 when nothing broke, 1 after a failure and 2 for an unusable seed.
int RunMonkeyCommand() {
  const Flags& f = TheFlags();
  MonkeyOptions o;
  std::string error;
  // The seed stays text until here so that ParseSeed can judge it and explain what is wrong before
  // any run starts.
  if (!ParseSeed(f.seed, o.seed, error)) {
    std::fprintf(stderr, "velkin-sim: --seed: %s\n", error.c_str());
    return 2;
  }
  o.events = f.events;
  o.eventsPerRun = f.eventsPerRun;
  o.frameBudget = f.frameBudget;
  o.dataRoot = f.data;
  // Follows --data, so dataRoot must be set first: --data x alone puts the script at
  // x/failure.script.
  o.failureScript = f.out.empty() ? o.dataRoot / "failure.script" : std::filesystem::path(f.out);
  o.contentDir = f.content;
  o.shrink = !f.noShrink;
  o.photoScale = f.photoScale;
  const MonkeyReport r = RunMonkey(o);
  const double minutes = r.seconds / 60.0;
  std::printf("== monkey (seed %s)\n", f.seed.c_str());
  // 10000 events in 120 seconds print as 5000 a minute; the test avoids dividing by zero time.
  std::printf("events        %lld (%.0f a minute)\n", r.events, minutes > 0 ? r.events / minutes : 0.0);
  std::printf("runs          %d (%d ended early by a command that could not be given)\n", r.runs, r.endedEarly);
  std::printf("frames        %lld\n", r.frames);
  std::printf("photos        %d\n", r.photos);
  std::printf("wall time     %.2f s\n", r.seconds);
  std::printf("failures      %d\n", r.failures);
  std::printf("hangs         %d\n", r.hangs);
  if (r.failures == 0) return 0;
  std::printf("FAILED        %s\n", r.failure.c_str());
  // Without shrinking both counts are the same and the replays are 0.
  std::printf("shrunk        %zu commands to %zu in %d replays\n", r.failingCommands, r.shrunkCommands, r.shrinkTries);
  if (r.script) std::printf("script        %s (replay: velkin-sim run %s)\n", r.script->c_str(), r.script->c_str());
  return 1;
}

}  // namespace sim
