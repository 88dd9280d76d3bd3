/*
 * Parses the command line, runs the one chosen subcommand and turns the outcome into an exit code.
 * RunScript settles the flags first, then opens the trace, starts a session, runs the script with
 * its frame hooks, and prints a summary after the session has closed. Check goes through the
 * content without starting a session. Settings pass from preset flags to parsed options to the
 * script's own options line before BuildOptions turns them into SimOptions.
 */
#include "sim/cli/cli.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <string_view>

#include "platform/content/content_check.h"
#include "platform/content/content_library.h"
#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/loop/frame_clock.h"
#include "platform/resources/resources.h"
#include "sim/cli/profile_file.h"
#include "sim/cli/run_flags.h"
#include "sim/cli/run_hooks.h"
#include "sim/host/hooks_setup.h"
#include "sim/host/app_host.h"
#include "sim/matrix/matrix_command.h"
#include "sim/monkey/monkey_command.h"
#include "sim/preview/preview_command.h"
#include "sim/run/front_end.h"
#include "sim/run/script_recorder.h"
#include "sim/run/run_session.h"
#include "sim/run/script_runner.h"
#include "sim/run/trace_collector.h"
#include "sim/script/script.h"
#include "sim/trace/trace.h"

namespace sim {
namespace {

constexpr int kExitOk = 0;
// A script that ran and did not hold, as opposed to input that could not be used.
constexpr int kExitFailed = 1;
// Also returned when Check finds problems and when strict mode meets content errors.
constexpr int kExitBadInput = 2;

// `args`: the words after the subcommand, which win over the script's own options line.
int RunScript(const std::string& scriptPath, CommonFlags flags, const std::vector<std::string>& args) {
  Script script;
  std::vector<ScriptError> scriptErrors;
  if (!LoadScript(scriptPath, script, scriptErrors)) {
    for (auto& e : scriptErrors) std::fprintf(stderr, "velkin-sim: %s\n", e.ToString().c_str());
    return kExitBadInput;
  }
  std::string optionsError;
  // Must come before BuildOptions, which reads the flags this call may change.
  if (!script.options.empty() && !ApplyScriptOptions(script.options, args, flags, &optionsError)) {
    std::fprintf(stderr, "velkin-sim: %s: %s\n", scriptPath.c_str(), optionsError.c_str());
    return kExitBadInput;
  }
  std::vector<std::string> errors;
  SimOptions options;
  if (!BuildOptions(flags, options, errors)) {
    for (auto& e : errors) std::fprintf(stderr, "velkin-sim: %s\n", e.c_str());
    return kExitBadInput;
  }
  engine::Log::ClearSinks();
  Trace trace;
  if (!flags.trace.empty()) {
    std::string error;
    // Opened before the session starts, so the events of the start-up can reach the file too.
    if (!trace.OpenJsonLines(flags.trace, &error)) {
      std::fprintf(stderr, "velkin-sim: %s\n", error.c_str());
      return kExitBadInput;
    }
  }
  if (!flags.quiet) trace.SetEcho(stdout);
  const auto wallStart = std::chrono::steady_clock::now();
  std::string error;
  std::unique_ptr<RunSession> session = RunSession::Start(options, trace, &error);
  if (!session) {
    std::fprintf(stderr, "velkin-sim: %s\n", error.c_str());
    return kExitBadInput;
  }
  // Everything that reads the trace from here on follows it as it goes; nothing is kept but the
  // content errors, for --strict.
  std::vector<std::string> contentLines;
  // Covers the events recorded during Start; the sink below takes those that follow. This has to
  // run before KeepEvents(false) further down.
  for (const TraceEvent& e : trace.Events())
    if (e.kind == "content") contentLines.push_back(e.text);
  trace.AddSink([&contentLines](const TraceEvent& e) {
    if (e.kind == "content") contentLines.push_back(e.text);
  });
  AppHost& host = session->Host();
  RunResult result;
  AppSnapshot last;
  std::string framesSummary;
  // Lives outside the block below because Summary and WriteReport are called after the session has
  // finished, when the hooks, front end and recorder are already gone.
  RunMedia media(host, flags.media);
  {
    // A report shows frames: without --frames they are rendered into the report's folder.
    const std::string framesDir =
        flags.frames.empty() && !flags.media.report.empty() ? flags.media.report + "/frames" : flags.frames;
    // With no frames folder and a report in out/r, frames go to out/r/frames.
    RunHooks hooks(host, trace, framesDir, flags.frameInterval);
    ScriptRunner& runner = session->Runner();
    FrontEnd frontEnd(host);
    if (!media.Start(frontEnd, trace, hooks.Recorder(), &error)) {
      std::fprintf(stderr, "velkin-sim: %s\n", error.c_str());
      return kExitBadInput;
    }
    trace.KeepEvents(false);  // the report has the start-up's events now
    engine::WallClock wallClock(host.Engine().GetTime().TargetFrameRate());
    // Without realtime the front end keeps the clock it was built with.
    if (flags.realtime) frontEnd.SetClock(&wallClock);
    std::unique_ptr<ScriptRecorder> recorder;
    if (!flags.record.empty()) {
      // The flags already include the script's options line here, so the header is made from the
      // settings in force.
      recorder = ScriptRecorder::Open(flags.record, RecordingHeader(flags, "velkin-sim run " + scriptPath), &error);
      if (!recorder) {
        std::fprintf(stderr, "velkin-sim: %s\n", error.c_str());
        return kExitBadInput;
      }
      // The recorder gets commands here and frame steps from the after-frame callback. Both
      // callbacks, like the frame request below, hold references to locals of this block, so the
      // runner must not run again once it ends.
      runner.Inputs().SetObserver([&](const Command& c) { recorder->Given(c); });
    }
    runner.SetAfterFrame([&] {
      if (recorder) recorder->Stepped();
      // The film's small frame first: a new scene's shaders are compiled for it, not for the
      // full-size picture, whose framebuffers would add to the compiler's memory.
      frontEnd.AfterStep();
      hooks.AfterFrame(session->Collector().Last());
      media.AfterFrame(runner.Progress());
    });
    runner.SetFrameRequest([&](const std::string& name) { hooks.FrameNow(name); });
    result = runner.Run(script);
    media.Finish();  // the film's encoder lets go of its memory before the contact sheet is drawn
    hooks.Finish();
    if (recorder) recorder->Close();
    // Copied out now, since hooks ends with the block.
    framesSummary = hooks.FramesSummary();
    last = session->Collector().Last();
  }
  // The app closes its store here; what it reported stored must read back.
  if (std::optional<std::string> broken = session->Finish(); broken && result.ok) {
    // Only a run that was fine so far is turned into a failure here, so an earlier failure keeps
    // its own message.
    result.ok = false;
    result.failure = fmt::format("{}: {}", scriptPath, *broken);
  }
  const int contentErrors = session->ContentErrors();
  // Covers starting, running and closing the session, but not loading the script.
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  std::vector<std::pair<std::string, std::string>> summary = {
      {"script", scriptPath},
      {"simulated", fmt::format("{:.2f} s ({} frames)", result.simulatedSeconds, result.frames)},
      {"wall time", fmt::format("{:.3f} s", wall)},
      {"final scene", last.scene},
      {"final state", last.state ? *last.state : "-"},
      {"expectations", fmt::format("{} met{}", result.expectationsMet, result.ok ? "" : ", 1 failed")},
      {"content errors", fmt::format("{}{}", contentErrors, contentErrors > 0 ? " (the trace's \"content\" lines)" : "")}};
  std::vector<std::string> outputs = media.Summary();
  // Frames come first in the list, ahead of what media reports.
  if (!framesSummary.empty()) outputs.insert(outputs.begin(), framesSummary);
  for (const std::string& line : outputs)  // "frames        76 in ...": the key, then its value
    summary.emplace_back(line.substr(0, line.find(' ')), line.size() > 14 ? line.substr(14) : "");
  if (!flags.trace.empty()) summary.emplace_back("trace", flags.trace);
  // Written for failed runs too, and given the rows gathered so far, so the report row itself is
  // not among them.
  if (!flags.media.report.empty()) summary.emplace_back("report", media.WriteReport(scriptPath, args, summary, result));
  std::printf("\n== summary\n");
  // The key is padded to 13 columns and followed by a space, which makes the 14 characters skipped
  // when the media lines are split above.
  for (auto& [key, value] : summary) std::printf("%-13s %s\n", key.c_str(), value.c_str());
  if (!result.ok) {
    std::printf("FAILED        %s\n", result.failure.c_str());
    std::fprintf(stderr, "velkin-sim: %s\n", result.failure.c_str());
    return result.badInput ? kExitBadInput : kExitFailed;
  }
  // Reached only by runs that passed, so a failed script keeps its own exit code.
  if (flags.strict && contentErrors > 0) {
    for (const std::string& line : contentLines) std::fprintf(stderr, "velkin-sim: %s\n", line.c_str());
    std::fprintf(stderr, "velkin-sim: %d content error(s), and --strict allows none\n", contentErrors);
    return kExitBadInput;
  }
  return kExitOk;
}

int Check(const std::string& contentFlag) {
  const std::filesystem::path content = contentFlag.empty() ? std::filesystem::path(VELKIN_DEFAULT_CONTENT) : std::filesystem::path(contentFlag);
  if (!std::filesystem::is_directory(content)) {
    std::fprintf(stderr, "velkin-sim: %s: the content folder does not exist\n", content.string().c_str());
    return kExitBadInput;
  }
  engine::Log::ClearSinks();
  engine::ComponentRegistry registry;
  RegisterAllComponents(registry);
  engine::Resources resources(content);
  resources.SetDecodeAudioOnUse(false);  // every sound decoded: a fault in one is a problem found
  resources.SetDecodePicturesOnUse(false);  // and every picture
  ContentCheckSetup setup(registry, resources, content);
  engine::ContentCheckReport report = engine::CheckContent(setup.Library(), resources, setup.Hooks(), setup.Extra());
  // Every problem in the report is printed, and a single one is enough for a non-zero exit code.
  for (auto& p : report.problems) std::printf("%s\n", p.ToString().c_str());
  std::printf("checked %d scenes, %d templates, %d timelines, %d other files: %zu problem(s)\n", report.scenes,
              report.templates, report.timelines, report.others, report.problems.size());
  return report.problems.empty() ? kExitOk : kExitBadInput;
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
  CLI::App app{"velkin-sim: runs the Velkin Elvarn AR app on a simulated phone, headless, from an input script"};
  app.set_version_flag("--version", std::string("velkin-sim ") + VELKIN_VERSION);
  // Exactly one subcommand: none or two is a parse error, which ends in exit code 2 below.
  app.require_subcommand(1);

  // Only the subcommand named first gets its options: setting up all three sets of common options
  // costs a run some 0.9 M instructions. Without one of them first (--help, a typo) all get them.
  const std::string_view first = argc > 1 ? argv[1] : "";
  // The check subcommand also makes this true, as it is not one of the three.
  const bool every = first != "run" && first != "demo" && first != "play";

  CommonFlags runFlags;
  std::string scriptPath;
  CLI::App* run = app.add_subcommand("run", "play an input script (see docs/input-script.md)");
  run->add_option("script", scriptPath, "the input script")->required();
  if (every || first == "run") AddCommon(*run, runFlags);

  CommonFlags demoFlags;
  // Set before AddCommon and parsing, so these act as defaults: an option left out of the command
  // line keeps the value given here.
  demoFlags.frames = "out/demo/frames";
  demoFlags.fresh = true;
  demoFlags.data = "out/demo/data";
  demoFlags.trace = "out/demo/trace.jsonl";
  demoFlags.media.video = "out/demo/demo.mp4";
  demoFlags.media.report = "out/demo/report";
  CLI::App* demo = app.add_subcommand("demo", "play the demo experience (content/scripts/demo) with frames");
  if (every || first == "demo") AddCommon(*demo, demoFlags);

  CommonFlags playFlags;
  PreviewFlags previewFlags;
  CLI::App* play = app.add_subcommand("play", "play the app yourself in a window (see docs/preview.md)");
  if (every || first == "play") {
    AddCommon(*play, playFlags);
    AddPreviewFlags(*play, previewFlags);
  }

  std::string checkContent;
  CLI::App* check = app.add_subcommand("check", "check every scene, template, timeline and story of the content");
  check->add_option("--content", checkContent, "content folder (default: the built-in one)");

  // Both commands register with app, so they have to be made before parse.
  const MatrixCommand matrix(app);
  CLI::App* monkey = AddMonkeyCommand(app);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports --help and --version as a ParseError too; exit prints them and returns 0. Its
    // other codes all become kExitBadInput.
    const int code = app.exit(e);
    return code == 0 ? kExitOk : kExitBadInput;
  }
  // The words after the subcommand, for a script's options line to give way to.
  std::vector<std::string> args;
  // Skips the program name and the subcommand: "run a.txt --strict" leaves a.txt and --strict.
  for (int i = 2; i < argc; ++i) args.emplace_back(argv[i]);
  if (*run) return RunScript(scriptPath, runFlags, args);
  if (*play) return RunPreview(playFlags, previewFlags, args);

  if (*demo) {
    const std::filesystem::path content =
        demoFlags.content.empty() ? std::filesystem::path(VELKIN_DEFAULT_CONTENT) : std::filesystem::path(demoFlags.content);
    // The preset output paths lie in this folder, relative to the working directory, so it is made
    // before RunScript opens the trace there.
    std::filesystem::create_directories("out/demo");
    return RunScript((content / "scripts" / "demo").string(), demoFlags, args);
  }
  if (*check) return Check(checkContent);
  if (matrix.Parsed()) return matrix.Run();
  if (*monkey) return RunMonkeyCommand();
  return kExitBadInput;
}

}  // namespace sim
