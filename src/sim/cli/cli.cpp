#include "sim/cli/cli.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/content/content_check.h"
#include "platform/content/content_library.h"
#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/resources/resources.h"
#include "sim/cli/media_options.h"
#include "sim/cli/profile_file.h"
#include "sim/cli/run_hooks.h"
#include "sim/host/hooks_setup.h"
#include "sim/host/app_host.h"
#include "sim/run/run_media.h"
#include "sim/run/script_runner.h"
#include "sim/run/trace_collector.h"
#include "sim/script/script.h"
#include "sim/trace/trace.h"

namespace sim {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadInput = 2;

struct CommonFlags {
  std::string profile;
  std::string platform;
  std::string screen;
  std::string model, system, appVersion;
  std::string camera, photos, storage, ar;
  std::string room;
  std::string data = "out/data";
  bool fresh = false;
  std::string content;
  std::uint64_t seed = 1;
  std::string trace;
  std::string frames;
  double frameInterval = 1.0;
  bool realtime = false;
  bool quiet = false;
  bool noLog = false;
  MediaRequest media;
  std::vector<std::string> commandLine;  // the words after the command, for the report
};

void AddCommon(CLI::App& app, CommonFlags& f) {
  app.add_option("--profile", f.profile, "device profile file (JSON; see docs/simulator.md)");
  app.add_option("--platform", f.platform, "android, ios or editor (default android)");
  app.add_option("--screen", f.screen, "screen size WIDTHxHEIGHT in pixels (default 1080x1920)");
  app.add_option("--model", f.model, "device model name");
  app.add_option("--system", f.system, "operating system description");
  app.add_option("--app-version", f.appVersion, "the app's version string");
  app.add_option("--camera", f.camera, "camera permission: granted, refused, grants-when-asked, ...");
  app.add_option("--photos", f.photos, "photo library / gallery permission (as --camera)");
  app.add_option("--storage", f.storage, "Android storage permission (as --camera)");
  app.add_option("--ar", f.ar, "AR support: supported, fatal, package-missing, unsupported-config");
  app.add_option("--room", f.room, "room file (default content/rooms/living_room.json)");
  app.add_option("--data", f.data, "data folder: key-value store, photos, app files (default out/data)");
  app.add_flag("--fresh", f.fresh, "start from an empty data folder (otherwise progress carries over)");
  app.add_option("--content", f.content, "content folder (default: the built-in one)");
  app.add_option("--seed", f.seed, "seed for every random draw (default 1)");
  app.add_option("--trace", f.trace, "write the trace as JSON Lines to this file");
  app.add_option("--frames", f.frames, "write rendered frames (PNG) and a contact sheet into this folder");
  app.add_option("--frame-interval", f.frameInterval, "seconds of app time between rendered frames (default 1)");
  app.add_flag("--realtime", f.realtime, "pace the run to the wall clock");
  app.add_flag("--quiet", f.quiet, "print only the summary, not the trace");
  app.add_flag("--no-log", f.noLog, "leave the app's log switch as the app sets it");
  AddMediaOptions(app, f.media);
}

bool BuildOptions(const CommonFlags& f, SimOptions& o, std::vector<std::string>& errors) {
  engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
  std::string error;
  if (!f.platform.empty() && !ParsePlatform(f.platform, platform, error)) errors.push_back("--platform: " + error);
  o.device = DeviceProfile::For(platform, f.data);
  if (!f.profile.empty()) ApplyProfileFile(f.profile, o, errors);
  if (!f.platform.empty() && ParsePlatform(f.platform, platform, error)) o.device.platform = platform;
  o.device.dataFolder = f.data;
  auto consent = [&](const std::string& flag, const std::string& value, Consent& out) {
    if (!value.empty() && !ParseConsent(value, out, error)) errors.push_back(flag + ": " + error);
  };
  consent("--camera", f.camera, o.device.camera);
  consent("--photos", f.photos, o.device.photos);
  if (!f.storage.empty()) {
    Consent c;
    if (ParseConsent(f.storage, c, error)) o.device.otherAndroidPermissions[kAndroidWriteStorage] = c;
    else errors.push_back("--storage: " + error);
  }
  if (!f.ar.empty() && !ParseArSupport(f.ar, o.ar.availability, error)) errors.push_back("--ar: " + error);
  if (!f.screen.empty() && !ParseScreen(f.screen, o.screenWidth, o.screenHeight, error))
    errors.push_back("--screen: " + error);
  if (!f.model.empty()) o.device.deviceModel = f.model;
  if (!f.system.empty()) o.device.operatingSystem = f.system;
  if (!f.appVersion.empty()) o.device.appVersion = f.appVersion;
  SyncArWithDevice(o);
  o.room = f.room;
  o.fresh = f.fresh;
  o.contentDir = f.content;
  o.seed = f.seed;
  o.logEnabled = !f.noLog;
  o.keepSoundSamples = f.media.NeedsSound();
  return errors.empty();
}

int RunScript(const std::string& scriptPath, const CommonFlags& flags) {
  std::vector<std::string> errors;
  SimOptions options;
  if (!BuildOptions(flags, options, errors)) {
    for (auto& e : errors) std::fprintf(stderr, "velkin-sim: %s\n", e.c_str());
    return kExitBadInput;
  }
  Script script;
  std::vector<ScriptError> scriptErrors;
  if (!LoadScript(scriptPath, script, scriptErrors)) {
    for (auto& e : scriptErrors) std::fprintf(stderr, "velkin-sim: %s\n", e.ToString().c_str());
    return kExitBadInput;
  }
  engine::Log::ClearSinks();
  Trace trace;
  if (!flags.trace.empty()) {
    std::string error;
    if (!trace.OpenJsonLines(flags.trace, &error)) {
      std::fprintf(stderr, "velkin-sim: %s\n", error.c_str());
      return kExitBadInput;
    }
  }
  if (!flags.quiet) trace.SetEcho(stdout);
  const auto wallStart = std::chrono::steady_clock::now();
  std::string error;
  std::unique_ptr<AppHost> host = AppHost::Create(options, &error);
  if (!host) {
    std::fprintf(stderr, "velkin-sim: %s\n", error.c_str());
    return kExitBadInput;
  }
  // A report shows frames: without --frames they are rendered into the report's folder.
  const std::string framesDir =
      flags.frames.empty() && !flags.media.report.empty() ? flags.media.report + "/frames" : flags.frames;
  RunHooks hooks(*host, trace, framesDir, flags.frameInterval);
  RunMedia media(*host, flags.media);
  if (!media.Start(trace, hooks.Recorder(), &error)) {
    std::fprintf(stderr, "velkin-sim: %s\n", error.c_str());
    return kExitBadInput;
  }
  TraceCollector collector(*host, trace);
  ScriptRunner runner(*host, trace, collector);
  runner.SetAfterFrame([&] {
    hooks.AfterFrame(collector.Last());
    media.AfterFrame(runner.Progress());
    if (flags.realtime) {
      const auto due = wallStart + std::chrono::duration<double>(host->Engine().GetTime().Seconds());
      std::this_thread::sleep_until(due);
    }
  });
  runner.SetFrameRequest([&](const std::string& name) { hooks.FrameNow(name); });
  RunResult result = runner.Run(script);
  media.Finish();
  hooks.Finish();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const AppSnapshot& last = collector.Last();
  std::vector<std::pair<std::string, std::string>> summary = {
      {"script", scriptPath},
      {"simulated", fmt::format("{:.2f} s ({} frames)", result.simulatedSeconds, result.frames)},
      {"wall time", fmt::format("{:.3f} s", wall)},
      {"final scene", last.scene},
      {"final state", last.state ? *last.state : "-"},
      {"expectations", fmt::format("{} met{}", result.expectationsMet, result.ok ? "" : ", 1 failed")}};
  std::vector<std::string> outputs = media.Summary();
  if (!hooks.FramesSummary().empty()) outputs.insert(outputs.begin(), hooks.FramesSummary());
  for (const std::string& line : outputs)  // "frames        76 in ...": the key, then its value
    summary.emplace_back(line.substr(0, line.find(' ')), line.size() > 14 ? line.substr(14) : "");
  if (!flags.trace.empty()) summary.emplace_back("trace", flags.trace);
  if (!result.ok) summary.emplace_back("FAILED", result.failure);
  if (!flags.media.report.empty()) {
    const std::string report = media.WriteReport(scriptPath, flags.commandLine, summary, result);
    summary.emplace(summary.end() - (result.ok ? 0 : 1), "report", report);
  }
  std::printf("\n== summary\n");
  for (auto& [key, value] : summary) std::printf("%-13s %s\n", key.c_str(), value.c_str());
  if (!result.ok) {
    std::fprintf(stderr, "velkin-sim: %s\n", result.failure.c_str());
    return kExitFailed;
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
  ContentCheckSetup setup(registry, resources, content);
  engine::ContentCheckReport report = engine::CheckContent(setup.Library(), resources, setup.Hooks(), setup.Extra());
  for (auto& p : report.problems) std::printf("%s\n", p.ToString().c_str());
  std::printf("checked %d scenes, %d templates, %d timelines, %d other files: %zu problem(s)\n", report.scenes,
              report.templates, report.timelines, report.others, report.problems.size());
  return report.problems.empty() ? kExitOk : kExitBadInput;
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
  CLI::App app{"velkin-sim: runs the Velkin Elvarn AR app on a simulated phone, headless, from an input script"};
  app.set_version_flag("--version", std::string("velkin-sim ") + VELKIN_VERSION);
  app.require_subcommand(1);

  CommonFlags runFlags;
  std::string scriptPath;
  CLI::App* run = app.add_subcommand("run", "play an input script (see docs/input-script.md)");
  run->add_option("script", scriptPath, "the input script")->required();
  AddCommon(*run, runFlags);

  CommonFlags demoFlags;
  demoFlags.frames = "out/demo/frames";
  demoFlags.fresh = true;
  demoFlags.data = "out/demo/data";
  demoFlags.trace = "out/demo/trace.jsonl";
  demoFlags.media.video = "out/demo/demo.mp4";
  demoFlags.media.report = "out/demo/report";
  CLI::App* demo = app.add_subcommand("demo", "play the demo experience (content/scripts/demo) with frames");
  AddCommon(*demo, demoFlags);

  std::string checkContent;
  CLI::App* check = app.add_subcommand("check", "check every scene, template, timeline and story of the content");
  check->add_option("--content", checkContent, "content folder (default: the built-in one)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? kExitOk : kExitBadInput;
  }
  const std::vector<std::string> words(argv + std::min(argc, 2), argv + argc);
  runFlags.commandLine = demoFlags.commandLine = words;
  if (*run) return RunScript(scriptPath, runFlags);
  if (*demo) {
    const std::filesystem::path content =
        demoFlags.content.empty() ? std::filesystem::path(VELKIN_DEFAULT_CONTENT) : std::filesystem::path(demoFlags.content);
    std::filesystem::create_directories("out/demo");
    return RunScript((content / "scripts" / "demo").string(), demoFlags);
  }
  if (*check) return Check(checkContent);
  return kExitBadInput;
}

}  // namespace sim
