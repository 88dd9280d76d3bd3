#pragma once
// The monkey: a seeded random user (random_user.h) plays run after run of the app — Android and
// iOS, plane and marker rooms, several screens, first plays and repeat plays after a played-through
// first one — with every invariant (invariants.h) checked after each frame and a frame budget per
// run. The first failure is shrunk (shrink.h) to the shortest script that still fails the same way,
// and written in the script language with its options line, so `velkin-sim run FILE` replays it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace sim {

struct MonkeyOptions {
  std::uint64_t seed = 1;
  long long events = 10000;        // in all runs together
  int eventsPerRun = 600;
  long long frameBudget = 60000;   // per run, prelude included
  std::filesystem::path dataRoot = "out/monkey";
  std::filesystem::path failureScript = "out/monkey/failure.script";
  std::filesystem::path contentDir;  // empty: the built-in one
  bool shrink = true;
  // Photos drawn at this fraction of the screen: every step of the photo flow is played (drawn,
  // previewed, encoded, saved, shared, counted in the store), and the drawing, most of the cost of a
  // monkey run, shrinks with the square of it. The invariants look at no pixel.
  float photoScale = 0.125f;
};

struct MonkeyReport {
  long long events = 0;
  int runs = 0;
  int failures = 0;        // 0 or 1: the monkey stops at the first
  int hangs = 0;           // failures of the frame budget
  int endedEarly = 0;      // runs cut short by a command that could not be given (not a failure)
  long long frames = 0;
  int photos = 0;          // photos the app saved: each one is a rendered frame and a PNG
  double seconds = 0;      // wall time
  std::string failure;     // the broken invariant, as the shrunk script's replay reports it
  std::optional<std::filesystem::path> script;
  int shrinkTries = 0;
  size_t failingCommands = 0;  // before shrinking
  size_t shrunkCommands = 0;
};

MonkeyReport RunMonkey(const MonkeyOptions& options);

}  // namespace sim
