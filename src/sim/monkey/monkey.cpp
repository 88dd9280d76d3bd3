/*
 * Plays random runs of the app until the wanted number of events is used up or a run fails. For
 * each run PlanRun draws the set-up from a seed, and Play feeds a session first the prelude, then
 * commands from RandomUser, recording each one. On a failure the recorded commands are replayed
 * under the same plan, shortened by Shrink and written out by WriteScript. All of this rests on a
 * plan and its commands being enough to repeat a run.
 */
#include "sim/monkey/monkey.h"

#include <fmt/format.h>

#include <chrono>
#include <fstream>
#include <random>

#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "sim/cli/run_flags.h"
#include "sim/host/app_host.h"
#include "sim/monkey/invariants.h"
#include "sim/monkey/random_user.h"
#include "sim/monkey/shrink.h"
#include "sim/run/run_session.h"
#include "sim/run/script_runner.h"
#include "sim/trace/trace.h"

namespace sim {
namespace {

namespace fs = std::filesystem;

constexpr const char* kScreens[] = {"1080x1920", "1170x2532", "1080x2340", "720x1280", "1536x2048"};

std::uint64_t Mix(std::uint64_t x) {  // splitmix64: well-spread run seeds from one seed
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// Holds the set-up twice: options start the session, while flags, from which they are built,
// become the options line of a written script.
struct RunPlan {
  CommonFlags flags;
  SimOptions options;
  bool repeatPlay = false;
  bool markerRoom = false;
  std::uint64_t seed = 0;
};

// The same seed must give the same plan, since RunMonkey calls this again for the replays with
// just another data folder. The order of the draws is part of that: adding or moving one changes
// what existing seeds play.
RunPlan PlanRun(std::uint64_t seed, const MonkeyOptions& o, const fs::path& content, const fs::path& data) {
  std::mt19937_64 random(seed);
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };
  RunPlan plan;
  plan.seed = seed;
  // A repeat play follows a scripted first play in its room (written for the default screen), after
  // which marker mode is unlocked too.
  plan.repeatPlay = chance(0.25);
  plan.markerRoom = chance(0.5);
  CommonFlags& f = plan.flags;
  f.platform = chance(0.5) ? "android" : "ios";
  f.room = (content / "rooms" / (plan.markerRoom ? "marker_room.json" : "living_room.json")).string();
  f.screen = plan.repeatPlay ? "1080x1920" : kScreens[std::uniform_int_distribution<int>(0, 4)(random)];
  // Brings the 64-bit seed down to 0 to 1000000006.
  f.seed = std::to_string(seed % 1000000007u);
  f.fresh = true;
  f.data = data.string();
  if (!o.contentDir.empty()) f.content = o.contentDir.string();
  std::vector<std::string> errors;
  BuildOptions(f, plan.options, errors);
  plan.options.photoScale = o.photoScale;
  return plan;
}

// The commands of a first play in a room (the demo's in the living room), without frames and
// expectations.
std::vector<Command> FirstPlay(const fs::path& content, bool markerRoom) {
  Script demo;
  std::vector<ScriptError> errors;
  // Without a readable script the prelude is empty, and a repeat play is then the random user's
  // commands alone.
  if (!LoadScript((content / "scripts" / (markerRoom ? "first_play_marker_room" : "demo")).string(), demo, errors))
    return {};
  std::vector<Command> out;
  for (Command& c : demo.commands)
    if (c.kind != CommandKind::Frame && c.kind != CommandKind::Expect) out.push_back(std::move(c));
  return out;
}

// Tells a broken invariant from a command that could not be given, which ends a run without
// failing it.
bool IsInvariant(const std::string& failure) { return failure.find("invariant ") != std::string::npos; }

// At most one of failure and endedEarly is set when Play returns.
struct Played {
  std::vector<Command> commands;
  std::optional<std::string> failure;  // a broken invariant
  bool endedEarly = false;
  long long frames = 0;
  int photos = 0;
};

// Plays the commands in one run of the app, to the first failure; `more` gives further ones.
Played Play(const RunPlan& plan, const std::vector<Command>& given, const std::function<std::optional<Command>(AppHost&)>& more,
            long long frameBudget) {
  Played played;
  Trace trace;
  std::string error;
  std::unique_ptr<RunSession> session = RunSession::Start(plan.options, trace, &error);
  if (!session) {
    played.failure = error;  // bad content: as bad as a broken invariant
    return played;
  }
  session->SetFrameBudget(frameBudget);
  // Runs one command as a script of its own, so that the next can be chosen from the state the app
  // is in afterwards. Returns false when the run must stop.
  auto give = [&](Command c) {
    // Lines count from 1 over the whole run, although each script here has a single command.
    c.line = static_cast<int>(played.commands.size()) + 1;
    c.source = FormatCommand(c);
    Script one{"monkey", {}, {c}};
    // Recorded before it runs, so the command that breaks an invariant is part of the script to
    // replay.
    played.commands.push_back(std::move(c));
    RunResult r = session->Runner().Run(one);
    if (r.ok) return true;
    if (IsInvariant(r.failure)) played.failure = r.failure;
    else played.endedEarly = true;
    return false;
  };
  bool going = true;
  for (const Command& c : given)
    if (!(going = give(c))) break;
  // Replays pass no `more`, so they end with the given commands. Otherwise the loop goes on until
  // `more` has nothing left or a command fails.
  while (going && more)
    if (std::optional<Command> c = more(session->Host()); !c || !(going = give(std::move(*c)))) break;
  // Frames and photos are counted before Finish ends the session.
  played.frames = session->Host().Engine().GetTime().FrameCount();
  for (const TraceEvent& e : trace.Events()) played.photos += e.kind == "photo";
  std::optional<std::string> afterRun = session->Finish();
  // A failure during the commands came first and is kept over one found at the end.
  if (!played.failure && afterRun) played.failure = afterRun;
  // A run cut short can still turn out broken in Finish; it then counts as a failure and not as
  // ended early.
  if (played.failure && played.endedEarly) played.endedEarly = false;
  return played;
}

void WriteScript(const fs::path& file, const RunPlan& plan, int run, const std::vector<Command>& commands,
                 const std::string& failure, std::uint64_t monkeySeed) {
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  std::ofstream out(file);
  out << fmt::format("# velkin-sim monkey --seed {}: run {} broke {}\n", monkeySeed, run, InvariantName(failure));
  out << "# replay: velkin-sim run " << file.string() << "\n";
  out << OptionsLine(plan.flags) << "\n";
  for (const Command& c : commands) out << FormatCommand(c) << "\n";
}

}  // namespace

MonkeyReport RunMonkey(const MonkeyOptions& o) {
  const auto start = std::chrono::steady_clock::now();
  MonkeyReport report;
  const fs::path content = o.contentDir.empty() ? fs::path(VELKIN_DEFAULT_CONTENT) : o.contentDir;
  // Indexed by markerRoom: 0 is the living room, 1 the marker room.
  const std::vector<Command> firstPlay[2] = {FirstPlay(content, false), FirstPlay(content, true)};
  // Log sinks are shared by the whole process; those set up before are gone after this call.
  engine::Log::ClearSinks();
  for (int run = 0; report.events < o.events; ++run) {
    // Run 0 of seed 1 mixes 1000003 and run 1 mixes 1000004, which Mix spreads far apart. Seed 2
    // starts at 2000006, so the two would share a run only after a million.
    const RunPlan plan = PlanRun(Mix(o.seed * 1000003u + static_cast<std::uint64_t>(run)), o, content, o.dataRoot / "run");
    RandomUser user(plan.seed);
    // With 10000 events and 600 a run, 16 full runs use 9600 and the next may take 400.
    int left = static_cast<int>(std::min<long long>(o.eventsPerRun, o.events - report.events));
    const std::vector<Command> none;
    const std::vector<Command>& prelude = plan.repeatPlay ? firstPlay[plan.markerRoom] : none;
    // The prelude counts as events, so it comes off the run's share, yet at least one is left for
    // the random user.
    left = std::max(1, left - static_cast<int>(prelude.size()));
    Played played = Play(plan, prelude, [&](AppHost& host) -> std::optional<Command> {
      // The count is captured by reference and goes down by one with each call.
      if (left-- <= 0) return std::nullopt;
      return user.Next(host);
    }, o.frameBudget);
    ++report.runs;
    report.events += static_cast<long long>(played.commands.size());
    report.frames += played.frames;
    report.photos += played.photos;
    report.endedEarly += played.endedEarly;
    if (!played.failure) continue;

    ++report.failures;
    report.hangs += played.failure->find("invariant no-hang") != std::string::npos;
    report.failingCommands = played.commands.size();
    const std::string name = InvariantName(*played.failure);
    // Replays get a data folder of their own and leave that of the failing run as it was.
    RunPlan replayPlan = PlanRun(plan.seed, o, content, o.dataRoot / "shrink");
    // Compares names and not whole texts, as details such as paths may differ in a shorter script.
    // A candidate that breaks another invariant is refused, so shrinking stays on the failure it
    // began with.
    auto stillFails = [&](const std::vector<Command>& candidate) {
      Played again = Play(replayPlan, candidate, nullptr, o.frameBudget);
      return again.failure && InvariantName(*again.failure) == name;
    };
    // These include the prelude, so a replay needs nothing but the list.
    std::vector<Command> commands = played.commands;
    if (o.shrink) {
      ShrinkResult shrunk = Shrink(commands, stillFails);
      commands = std::move(shrunk.commands);
      report.shrinkTries = shrunk.tries;
    }
    report.shrunkCommands = commands.size();
    // Plays the final list once more, so that the reported text fits the written script. Should
    // this replay pass, the first run's text is used.
    Played check = Play(replayPlan, commands, nullptr, o.frameBudget);
    report.failure = check.failure.value_or(*played.failure);
    WriteScript(o.failureScript, plan, run, commands, report.failure, o.seed);
    report.script = o.failureScript;
    break;
  }
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return report;
}

}  // namespace sim
