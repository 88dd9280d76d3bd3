#include "sim/cli/cli.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "platform/content/content_check.h"
#include "platform/content/content_library.h"
#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/resources/resources.h"
#include "sim/cli/profile_file.h"
#include "sim/cli/run_hooks.h"
#include "sim/host/hooks_setup.h"
#include "sim/host/app_host.h"
#include "sim/run/run_session.h"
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
  std::string seed = "1";
  std::string trace;
  std::string frames;
  double frameInterval = 1.0;
  bool realtime = false;
  bool quiet = false;
  bool noLog = false;
  bool strict = false;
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
  app.add_flag("--strict", f.strict, "exit 2 when the app met any content error, even one it lived through");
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
  if (!ParseSeed(f.seed, o.seed, error)) errors.push_back("--seed: " + error);
  if (!std::isfinite(f.frameInterval) || f.frameInterval <= 0)
    errors.push_back(fmt::format("--frame-interval: expected a positive number of seconds, found {}", f.frameInterval));
  o.logEnabled = !f.noLog;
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
  std::unique_ptr<RunSession> session = RunSession::Start(options, trace, &error);
  if (!session) {
    std::fprintf(stderr, "velkin-sim: %s\n", error.c_str());
    return kExitBadInput;
  }
  AppHost& host = session->Host();
  RunResult result;
  AppSnapshot last;
  std::string framesSummary;
  {
    RunHooks hooks(host, trace, flags.frames, flags.frameInterval);
    ScriptRunner& runner = session->Runner();
    runner.SetAfterFrame([&] {
      hooks.AfterFrame(session->Collector().Last());
      if (flags.realtime) {
        const auto due = wallStart + std::chrono::duration<double>(host.Engine().GetTime().Seconds());
        std::this_thread::sleep_until(due);
      }
    });
    runner.SetFrameRequest([&](const std::string& name) { hooks.FrameNow(name); });
    result = runner.Run(script);
    hooks.Finish();
    framesSummary = hooks.FramesSummary();
    last = session->Collector().Last();
  }
  if (std::optional<std::string> broken = session->Finish(); broken && result.ok) {
    result.ok = false;
    result.failure = fmt::format("{}: {}", scriptPath, *broken);
  }
  const int contentErrors = session->ContentErrors();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  std::printf("\n== summary\n");
  std::printf("script        %s\n", scriptPath.c_str());
  std::printf("simulated     %.2f s (%lld frames)\n", result.simulatedSeconds, result.frames);
  std::printf("wall time     %.3f s\n", wall);
  std::printf("final scene   %s\n", last.scene.c_str());
  std::printf("final state   %s\n", last.state ? last.state->c_str() : "-");
  std::printf("expectations  %d met%s\n", result.expectationsMet, result.ok ? "" : ", 1 failed");
  std::printf("content errors %d%s\n", contentErrors, contentErrors > 0 ? " (see the trace's \"content\" lines)" : "");
  if (!framesSummary.empty()) std::printf("%s\n", framesSummary.c_str());
  if (!flags.trace.empty()) std::printf("trace         %s\n", flags.trace.c_str());
  if (!result.ok) {
    std::printf("FAILED        %s\n", result.failure.c_str());
    std::fprintf(stderr, "velkin-sim: %s\n", result.failure.c_str());
    return result.badInput ? kExitBadInput : kExitFailed;
  }
  if (flags.strict && contentErrors > 0) {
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
