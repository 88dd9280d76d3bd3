// The preview module: `velkin-sim play` with its SDL window, loaded by RunPreview. The app, the
// engine and the simulator it drives are the program's own (exported by velkin-sim).
#include "sim/preview/preview_command.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <deque>
#include <type_traits>

#include "character/sorvia_time_line_manager.h"
#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/loop/frame_clock.h"
#include "platform/render/png_writer.h"
#include "platform/storage/key_value_store.h"
#include "platform/timeline/timeline_player.h"
#include "sim/ar/ar_room_simulation.h"
#include "sim/cli/profile_file.h"
#include "sim/cli/run_flags.h"
#include "sim/host/app_host.h"
#include "sim/preview/frame_stats.h"
#include "sim/preview/input_mapper.h"
#include "sim/preview/preview_window.h"
#include "sim/preview/sdl_audio_sink.h"
#include "sim/preview/side_panel.h"
#include "sim/run/front_end.h"
#include "sim/run/input_commands.h"
#include "sim/run/run_session.h"
#include "sim/run/script_runner.h"
#include "sim/run/script_recorder.h"
#include "sim/run/trace_collector.h"
#include "sim/script/script.h"
#include "sim/trace/trace.h"

namespace sim {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadInput = 2;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

int Fail(const std::string& message) {
  std::fprintf(stderr, "velkin-sim play: %s\n", message.c_str());
  return kExitBadInput;
}

// A command given live goes through its written form, so the app gets exactly what a replay of
// the recording gives it.
bool AsWritten(const Command& given, Command& out) {
  // The command is formatted and parsed again as a one-line script. out is set when that gives
  // exactly one command and no error; otherwise it keeps its value and the caller skips the
  // command.
  std::vector<ScriptError> errors;
  Script s = ParseScript(FormatCommand(given), "live", errors);
  if (!errors.empty() || s.commands.size() != 1) return false;
  out = std::move(s.commands.front());
  return true;
}

std::string StoreValue(engine::KeyValueStore& store, const std::string& key) {
  // INT32_MIN marks that no int came back, and the value is then read as a float. A key that gives
  // neither shows as nan.
  const std::int32_t i = store.GetInt(key, INT32_MIN);
  if (i != INT32_MIN) return std::to_string(i);
  return fmt::format("{}", store.GetFloat(key, NAN));
}

}  // namespace

// Sets up in order: script, options, window, trace, session, drawing and sound. A failure among
// these returns 2 at once, except for sound, which is optional. Then the script plays, if there is
// one, and the live loop goes on in the same session. flags is a copy because the script's options
// are merged into it.
int RunPreviewWindow(CommonFlags flags, const PreviewFlags& preview, const std::vector<std::string>& args) {
  std::string error;
  std::optional<Script> script;
  if (!preview.script.empty()) {
    Script loaded;
    std::vector<ScriptError> scriptErrors;
    if (!LoadScript(preview.script, loaded, scriptErrors)) return Fail(scriptErrors.front().ToString());
    // A recording's options, as `run` takes them: the command line wins.
    if (!loaded.options.empty() && !ApplyScriptOptions(loaded.options, args, flags, &error))
      return Fail(preview.script + ": " + error);
    script = std::move(loaded);
  }
  std::vector<std::string> errors;
  SimOptions options;
  if (!BuildOptions(flags, options, errors)) return Fail(errors.front());
  options.keepAudioSamples = !preview.mute;
  PreviewWindowOptions windowOptions;
  windowOptions.phoneWidth = options.screenWidth;
  windowOptions.phoneHeight = options.screenHeight;
  if (!preview.window.empty() && !ParseScreen(preview.window, windowOptions.width, windowOptions.height, error))
    return Fail("--window: " + error);

  engine::Log::ClearSinks();
  // The window first: without a display there is nothing to play in.
  std::unique_ptr<PreviewWindow> window = PreviewWindow::Open(windowOptions, &error);
  if (!window)
    return Fail(error + " (the preview needs a desktop: DISPLAY or WAYLAND_DISPLAY; `velkin-sim run` plays headless)");
  std::printf("preview: %s\n", window->Description().c_str());

  Trace trace;
  // Opened before RunSession::Start gets the trace, so events from the start-up can reach the file
  // and the echo too.
  if (!flags.trace.empty() && !trace.OpenJsonLines(flags.trace, &error)) return Fail(error);
  if (!flags.quiet) trace.SetEcho(stdout);
  // The same session as `run` makes, so the live trace and a replay's are alike line for line.
  std::unique_ptr<RunSession> session = RunSession::Start(options, trace, &error);
  if (!session) return Fail(error);
  AppHost* host = &session->Host();
  engine::Engine& e = host->Engine();
  ScriptRunner& runner = session->Runner();

  // Held by pointer so it can be destroyed before session->Finish() at the end, as it works on the
  // session's host.
  auto frontEndOwned = std::make_unique<FrontEnd>(*host);
  FrontEnd& frontEnd = *frontEndOwned;
  frontEnd.AddFrameSink(window.get());
  std::unique_ptr<SdlAudioSink> audio;
  std::string audioText = "off (--mute)";
  if (!preview.mute) {
    audio = SdlAudioSink::Open({}, &error);
    if (audio) {
      frontEnd.AddAudioSink(audio.get());
      audioText = audio->Description();
    } else {
      std::fprintf(stderr, "velkin-sim play: warning: %s; playing silent\n", error.c_str());
      audioText = "none: " + error;
    }
  }
  // The screen is drawn at the size the window shows it.
  auto fitScale = [&] {
    // A phone screen 2400 high shown 900 high is drawn at 0.375. The scale stops at 1, so a larger
    // window enlarges the picture instead, and the max keeps a height of 0 from being divided by.
    frontEnd.SetRenderScale(
        std::min(1.0f, static_cast<float>(window->Layout().phone.height) / std::max(1, e.Screen().height)));
  };
  fitScale();
  // Drawn once before play, so a renderer that does not work ends the run here with exit code 2.
  if (!frontEnd.RenderNow()) return Fail("no renderer for the phone's screen: " + frontEnd.RenderError());
  std::printf("preview: sound %s\n", audioText.c_str());

  TraceCollector& collector = session->Collector();
  std::optional<ScriptRunner::Stop> stopped;
  InputCommands& inputs = runner.Inputs();
  std::unique_ptr<ScriptRecorder> recorder;
  if (!flags.record.empty()) {
    // flags already hold the script's merged options here, so the header is made from the settings
    // the session runs with.
    recorder = ScriptRecorder::Open(flags.record, RecordingHeader(flags, "velkin-sim play"), &error);
    if (!recorder) return Fail(error);
    // Commands and finished frames reach the recorder in the order they happen, which is what
    // places a command between two frames.
    inputs.SetObserver([&](const Command& c) { recorder->Given(c); });
    runner.SetAfterFrame([&] { recorder->Stepped(); });
  }
  inputs.SetFrameRequest([&](const std::string&) {
    // At the screen's full size, as `run --frames` draws it.
    frontEnd.SetRenderScale(1);
    frontEnd.RenderNow();
    fitScale();
    const engine::Texture& shot = frontEnd.LastFrame();
    const std::filesystem::path file =
        std::filesystem::path(preview.shots) / fmt::format("frame_{:06d}.png", e.GetTime().FrameCount());
    std::error_code ec;
    // ec is not read: if the folder could not be made, the write below fails and its reason is
    // printed.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::string why;
    if (WritePngFile(shot, file, &why)) std::printf("preview: wrote %s\n", file.string().c_str());
    else std::fprintf(stderr, "velkin-sim play: %s\n", why.c_str());
  });

  std::vector<int> pictures;
  for (const auto& p : host->Ar().GetRoom().pictures) pictures.push_back(p.databaseIndex);
  // Live input starts from wherever the phone is then (after a script, where it left it).
  std::unique_ptr<InputMapper> mapper;
  auto startLive = [&] {
    mapper = std::make_unique<InputMapper>(host->Ar().Camera().pose.position, host->Ar().Camera().Forward(), pictures);
  };

  engine::WallClock clock(e.GetTime().TargetFrameRate());
  TimingSeries appTimes, drawTimes, renderTimes, swapTimes, presentTimes, frameTimes, inputLatency;
  // pump changes these, and show can clear running; both play loops read them after each call.
  // stepRequests counts single frames asked for, which are used up while paused.
  bool simPaused = false, help = false, running = true;
  int stepRequests = 0;
  PanelView view;
  std::deque<Clock::time_point> recentFrames;
  const Clock::time_point start = Clock::now();
  long long stepped = 0;
  // When the oldest live input not yet shown arrived; cleared once a stepped frame has shown it.
  std::optional<Clock::time_point> firstInput;

  // The window's events: closing it, the window's own controls and, live, the phone's input.
  auto pump = [&](bool live) {
    // live must be false until startLive has made the mapper, which is used here without a check.
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) running = false;
      PreviewEvent pe;
      // Translate gets every event, even those that are no input, because it also feeds ImGui and
      // follows resizes. It must come before fitScale, which reads the layout it updates.
      const bool input = window->Translate(event, e.Screen().width, e.Screen().height, pe);
      if (event.type == SDL_WINDOWEVENT) fitScale();
      if (!input) continue;
      if (live && !firstInput) firstInput = Clock::now();
      const PreviewControls c = live ? mapper->Handle(pe) : InputMapper::WindowControls(pe);
      if (c.togglePause) {
        simPaused = !simPaused;
        clock.Restart();
      }
      if (c.toggleHelp) help = !help;
      stepRequests += c.stepFrames;
    }
  };
  // A frame just stepped: drawn into the window's texture, its sound mixed. The render's time.
  auto afterStep = [&] {
    const Clock::time_point t = Clock::now();
    fitScale();  // the app may have changed its rendering size
    frontEnd.AfterStep();
    drawTimes.Add(frontEnd.Times().renderSeconds);
    ++stepped;
    return Since(t);
  };
  // Shows the window (panel and phone's screen), counts a stepped frame's times, then waits for
  // the clock.
  auto show = [&](bool step, Clock::time_point frameStart, double appSeconds, double renderSeconds) {
    const Clock::time_point presentStart = Clock::now();
    view.app = collector.Last();
    view.timelineTime.reset();
    if (auto* director = Ravo::manager::SorviaTimeLineManager::Slot())
      if (engine::TimelinePlayer* player = director->director.Get(); player && player->Asset())
        view.timelineTime = player->Time();
    // The store is read at stepped frames 1, 11, 21 and so on, and whenever the list is empty.
    // Frames 2 to 10 reuse a list that has entries.
    if (stepped % 10 == 1 || view.store.empty()) {
      view.store.clear();
      for (const std::string& key : host->Store().Keys()) view.store.emplace_back(key, StoreValue(host->Store(), key));
    }
    view.trace.clear();
    const auto& events = trace.Events();
    // The last 14 events: of 20, those from index 6. The size is tested first because size_t would
    // wrap below zero.
    for (size_t i = events.size() > 14 ? events.size() - 14 : 0; i < events.size(); ++i)
      view.trace.push_back(events[i].Readable());
    const glm::vec3 forward = host->Ar().Camera().Forward();
    view.position = host->Ar().Camera().pose.position;
    // Yaw is 0 looking along -z and 90 along +x; 57.29578 turns radians into degrees.
    view.yaw = std::atan2(forward.x, -forward.z) * 57.29578f;
    // Rounding can push forward.y just past 1, where asin gives NaN, hence the clamp.
    view.pitch = std::asin(std::clamp(forward.y, -1.0f, 1.0f)) * 57.29578f;
    view.appPaused = mapper && mapper->AppPaused();
    view.trackingLost = mapper && mapper->TrackingLost();
    view.frame = e.GetTime().FrameCount();
    view.seconds = e.GetTime().Seconds();
    view.simulationPaused = simPaused;
    view.recording = flags.record;
    view.playing = mapper ? "" : preview.script;
    view.audio = audioText;
    view.help = help;
    view.frameMs = frameTimes.RecentMean(30) * 1e3;
    if (step) recentFrames.push_back(frameStart);
    if (recentFrames.size() > 31) recentFrames.pop_front();
    // 31 start times span 30 frames: if they cover 1.0 s, the rate is 30. Redraws while paused add
    // no start time, and a single entry gives 0 because there is no interval yet.
    view.fps = recentFrames.size() > 1
                   ? (recentFrames.size() - 1) /
                         std::max(1e-6, std::chrono::duration<double>(recentFrames.back() - recentFrames.front()).count())
                   : 0;
    // BeginPanel opens the ImGui frame that DrawSidePanel fills and Present closes, so the three
    // must stay in this order.
    window->BeginPanel();
    DrawSidePanel(window->Layout().panel, view);
    window->Present();
    trace.Flush();
    if (step) {
      const double present = Since(presentStart);
      appTimes.Add(appSeconds);
      renderTimes.Add(renderSeconds);
      presentTimes.Add(present);
      swapTimes.Add(window->LastSwapSeconds());
      // The wait for the clock below is left out, so this is the work a frame costs, not its
      // length.
      frameTimes.Add(appSeconds + renderSeconds + present);
      if (firstInput) inputLatency.Add(std::chrono::duration<double>(Clock::now() - *firstInput).count());
      firstInput.reset();
    }
    // The 1e-6 lets app time that rounds to just under the limit count as reaching it. Clearing
    // running ends the loops by the usual path, with the recording closed and the summary printed.
    if (preview.quitAfter > 0 && e.GetTime().Seconds() >= preview.quitAfter - 1e-6) running = false;
    clock.WaitForNextFrame();
  };

  // A script first: the window shows it play (Space still pauses it), then the session goes on live.
  bool scriptFailed = false;
  if (script) {
    // Start of the frame the runner is working on. The callback holds it by reference and sets it
    // again as its last step, so drawing, waiting and pauses are not counted as app time.
    Clock::time_point frameStart = Clock::now();
    runner.SetAfterFrame([&] {
      // This callback takes the place of the one set for the recorder, so it has to pass the frame
      // on itself.
      if (recorder) recorder->Stepped();
      const double app = Since(frameStart);
      show(true, frameStart, app, afterStep());
      pump(false);
      // A pause holds the runner inside its callback: the script cannot go on until the pause is
      // lifted, a single frame is asked for or the session ends, while the window keeps being
      // redrawn.
      while (running && simPaused && stepRequests == 0) {
        show(false, Clock::now(), 0, 0);
        pump(false);
      }
      if (simPaused && stepRequests > 0) --stepRequests;
      if (!running) runner.End();
      frameStart = Clock::now();
    });
    const RunResult result = runner.Run(*script);
    if (!result.ok) {
      // A failed script still lets live play follow and shows in the exit code at the end. Bad
      // input also sets stopped, which skips the live loop.
      scriptFailed = true;
      std::fprintf(stderr, "velkin-sim play: %s\n", result.failure.c_str());
      if (result.badInput) stopped = ScriptRunner::Stop{result.failure, true};
    }
    // The callback above refers to frameStart, which ends with this block, so it must be replaced
    // before the block is left.
    runner.SetAfterFrame([&] {
      if (recorder) recorder->Stepped();
    });
  }

  startLive();
  while (running && !stopped && !collector.Last().quitRequested) {
    const Clock::time_point frameStart = Clock::now();
    pump(true);
    const bool step = !simPaused || stepRequests > 0;
    if (!step) {
      show(false, frameStart, 0, 0);
      continue;
    }
    if (simPaused) --stepRequests;
    for (const Command& given : mapper->TakeFrame()) {
      Command c;
      // A command the app refuses is reported and play goes on.
      if (AsWritten(given, c) && !inputs.Apply(c, &error)) std::fprintf(stderr, "velkin-sim play: %s\n", error.c_str());
    }
    const Clock::time_point t = Clock::now();
    stopped = runner.StepOnce();
    const double app = Since(t);
    show(true, frameStart, app, afterStep());
  }
  if (recorder) recorder->Close();
  const double wall = Since(start);
  // Read now, because Finish closes the app these values come from.
  const AppSnapshot last = collector.Last();
  const long long frames = e.GetTime().FrameCount();
  const double seconds = e.GetTime().Seconds();
  // The app closes its store; what it reported stored must read back, as after a run.
  frontEndOwned.reset();
  std::optional<std::string> broken = session->Finish();
  // A stop during play keeps its reason; a failed check at the end counts when there was none.
  if (!stopped && broken) stopped = ScriptRunner::Stop{*broken};
  std::printf("\n== summary\n");
  std::printf("played        %.2f s (%lld frames) in %.2f s of wall time\n", seconds, frames, wall);
  std::printf("final scene   %s\n", last.scene.c_str());
  std::printf("final state   %s\n", last.state ? last.state->c_str() : "-");
  if (recorder) std::printf("recording     %s (%lld frames)\n", recorder->File().c_str(), recorder->Frames());
  if (!flags.trace.empty()) std::printf("trace         %s\n", flags.trace.c_str());
  if (preview.stats) {
    std::printf("frames        %zu stepped, %lld late by more than a frame\n", frameTimes.Count(), clock.LateFrames());
    // App, render and present add up to the frame total; the indented lines are parts of the line
    // above them.
    std::printf("app step      %s\n", appTimes.Summary().c_str());
    std::printf("render        %s  (scene, draw, read-back, upload, mix)\n", renderTimes.Summary().c_str());
    std::printf("  of which    %s  (scene, draw, read-back)\n", drawTimes.Summary().c_str());
    std::printf("present       %s  (panel, draw, swap)\n", presentTimes.Summary().c_str());
    std::printf("  of which    %s  (swap)\n", swapTimes.Summary().c_str());
    std::printf("frame total   %s  (budget 33.33 ms at 30 fps)\n", frameTimes.Summary().c_str());
    if (inputLatency.Count() > 0)
      std::printf("input → shown %s  (%zu frames with input; each shown in the frame that took it)\n",
                  inputLatency.Summary().c_str(), inputLatency.Count());
    if (audio) std::printf("sound         %lld samples dropped\n", audio->Dropped());
  }
  std::fflush(stdout);
  if (stopped) {
    std::printf("STOPPED       %s\n", stopped->reason.c_str());
    std::fprintf(stderr, "velkin-sim play: %s\n", stopped->reason.c_str());
    return stopped->badInput ? kExitBadInput : kExitFailed;
  }
  return scriptFailed ? kExitFailed : kExitOk;
}

}  // namespace sim

// C linkage keeps the name as written, so the lookup of kRunPreviewSymbol can find it, and default
// visibility exports it even if the module is built with hidden symbols.
extern "C" __attribute__((visibility("default"))) int velkin_run_preview(const sim::CommonFlags& flags,
                                                                           const sim::PreviewFlags& preview,
                                                                           const std::vector<std::string>& args) {
  return sim::RunPreviewWindow(flags, preview, args);
}
// RunPreview casts the found symbol to RunPreviewFunction unchecked, so a changed signature has to
// fail here, when the module is compiled.
static_assert(std::is_same_v<decltype(&velkin_run_preview), sim::RunPreviewFunction>);
