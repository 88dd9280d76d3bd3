/*
 * Connects a run to its film, WAV file and report page. Start hooks the film and the report into
 * the front end, the trace and the frame recorder, so they fill up while the run steps; AfterFrame
 * only adds up timings and redraws the progress line. Finish closes the film and mixes the sound,
 * leaving summary lines behind, and WriteReport then completes the page from the run's result.
 */
#include "sim/run/run_media.h"

#include <fmt/format.h>

#include <cstdio>

#include "platform/audio/audio_mixdown.h"
#include "platform/audio/audio_output.h"
#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/screen_capture.h"
#include "platform/render/texture.h"
#include "sim/frames/contact_sheet.h"
#include "sim/frames/frame_recorder.h"
#include "sim/host/app_host.h"
#include "sim/report/report_writer.h"
#include "sim/run/progress_line.h"
#include "sim/run/script_runner.h"
#include "sim/run/front_end.h"
#include "sim/video/video_sink.h"

namespace sim {
namespace {
constexpr int kReportThumbnailWidth = 240;
}  // namespace

struct RunMedia::Impl {
  AppHost& host;
  MediaRequest request;
  std::unique_ptr<VideoSink> video;
  std::unique_ptr<ReportWriter> report;
  FrontEnd* frontEnd = nullptr;
  ProgressLine progress;
  double render = 0;  // wall seconds drawing the film's pictures
  double mix = 0;     // and mixing its sound
  bool noGlSaid = false;

  // The progress line counts film frames, so without a video it is off whatever the request says.
  Impl(AppHost& h, const MediaRequest& r) : host(h), request(r), progress(r.progress && !r.video.empty()) {}
};

RunMedia::RunMedia(AppHost& host, const MediaRequest& request) : impl_(std::make_unique<Impl>(host, request)) {}

RunMedia::~RunMedia() = default;

// The front end and the recorder's listener get bare pointers to the sink and the report owned
// here, so this object must outlive the last frame that uses them. The film is attached before the
// report is opened: when the report fails and false is returned, the sinks are already in place.
bool RunMedia::Start(FrontEnd& frontEnd, Trace& trace, FrameRecorder* frames, std::string* error) {
  Impl& p = *impl_;
  p.frontEnd = &frontEnd;
  if (!p.request.video.empty()) {
    const engine::Engine& e = p.host.Engine();
    VideoRequest v;
    v.file = p.request.video;
    v.fps = p.request.videoFps;
    v.scale = p.request.videoScale;
    // The film gets a sound track only if the host's audio keeps its samples; the same flag
    // decides below whether the sink is registered for audio.
    v.sound = p.host.Audio().KeepsSamples();
    p.video = std::make_unique<VideoSink>(v, e.Screen().nativeWidth, e.Screen().nativeHeight, e.GetTime().Seconds());
    // The film's pictures are drawn at its size, not the screen's (AR scenes, smaller, are scaled
    // up), by the renderer the frames and photos use: one GL context, one copy of each texture.
    // Its start-up lines stay out of the trace, as the front end's own renderer's would.
    const bool logOn = engine::Log::Enabled();
    engine::Log::SetEnabled(false);
    engine::FrameRenderer* renderer = engine::ScreenCapture::Of(p.host.Engine()).Renderer();
    // Puts back the earlier setting instead of switching the log on, so a run with its log off
    // stays that way.
    engine::Log::SetEnabled(logOn);
    if (renderer) frontEnd.ShareRenderer(renderer);
    frontEnd.SetRenderScale(static_cast<float>(p.request.videoScale));
    frontEnd.AddFrameSink(p.video.get());
    if (v.sound) frontEnd.AddAudioSink(p.video.get());
    if (frames) frames->ShowProgress(false);
  }
  if (p.request.report.empty()) return true;
  p.report = ReportWriter::Open(p.request.report, error);
  if (!p.report) return false;
  p.report->Attach(trace);
  if (frames) {
    ReportWriter* report = p.report.get();
    frames->SetListener([report](const std::filesystem::path& file, const engine::Texture& picture, long long frame,
                                 double seconds, const std::string& label) {
      report->Frame(file, Thumbnail(picture, kReportThumbnailWidth), frame, seconds, label);
    });
  }
  return true;
}

std::string RunMedia::WriteReport(const std::string& script, const std::vector<std::string>& commandLine,
                                  const std::vector<std::pair<std::string, std::string>>& summary,
                                  const RunResult& result) {
  Impl& p = *impl_;
  if (!p.report) return "none";
  ReportSummary s;
  s.title = std::filesystem::path(script).filename().string();
  // Pairs the words up for the page: a word starting with "--" takes the next word as its value
  // unless that starts with "--" too. So `demo.txt --video a.mp4 --log` becomes script = demo.txt,
  // --video = a.mp4 and --log = on. The inner ++i skips a value already used.
  for (size_t i = 0; i < commandLine.size(); ++i) {
    const std::string& w = commandLine[i];
    if (!w.starts_with("--")) {
      s.options.emplace_back("script", w);
    } else if (i + 1 < commandLine.size() && !commandLine[i + 1].starts_with("--")) {
      s.options.emplace_back(w, commandLine[++i]);
    } else {
      s.options.emplace_back(w, "on");
    }
  }
  s.summary = summary;
  s.ok = result.ok;
  s.failure = result.failure;
  s.failedLine = result.failedLine;
  // A failed line of 0 means that no script line is to blame, as the runner sets it for bad input,
  // so there is no source to quote.
  if (result.failedLine > 0) s.failedSource = SourceLine(script, result.failedLine);
  std::string error;
  const std::filesystem::path page = p.report->Folder() / "index.html";
  if (!p.report->Finish(s, &error)) {
    std::fprintf(stderr, "report: %s\n", error.c_str());
    return "none: " + error;
  }
  return page.string();
}

void RunMedia::AfterFrame(double fraction) {
  Impl& p = *impl_;
  if (!p.video) return;
  // Drawing time is added only when the film has gained a picture, since not every simulated frame
  // need give one. Sound time is added after each frame.
  if (p.video->Report().frames > framesSeen_) {
    framesSeen_ = p.video->Report().frames;
    p.render += p.frontEnd->Times().renderSeconds;
  }
  p.mix += p.frontEnd->Times().audioSeconds;
  // A render error matters here only while the film is still empty, and noGlSaid limits the
  // message to one for the run.
  if (p.video->Report().frames == 0 && !p.frontEnd->RenderError().empty() && !p.noGlSaid) {
    std::fprintf(stderr, "video: not recorded: %s\n", p.frontEnd->RenderError().c_str());
    p.noGlSaid = true;
  }
  impl_->progress.Update(fraction, impl_->host.Engine().GetTime().Seconds(), impl_->video->Report().frames, "video frames");
}

bool RunMedia::Finish() {
  Impl& p = *impl_;
  // Ends the progress line first, so that messages printed below start on a line of their own.
  p.progress.End();
  bool ok = true;
  if (p.video) {
    if (p.video->Finish()) {
      const VideoReport& r = p.video->Report();
      summary_.push_back(fmt::format("video         {} ({}x{}, {} frames at {} fps, {:.2f} s; wall s: render {:.1f}, "
                                     "convert {:.1f}, encode {:.1f}, sound mix {:.2f}, mux {:.2f})",
                                     p.request.video, r.width, r.height, r.frames, p.video->Request().fps, r.seconds,
                                     p.render, r.convert, r.encode, p.mix, r.mux));
    } else {
      // A failed film does not skip the WAV below: both are tried, each leaves its summary line,
      // and either one failing makes the result false. A film without frames counts as failed.
      ok = false;
      summary_.push_back("video         none: " + std::string(p.video->Failed() ? "it could not be written" : "no frames"));
    }
  }
  if (!p.request.audio.empty()) {
    std::string error;
    if (engine::MixDown(p.host.Audio(), p.request.audio, {}, &error)) {
      summary_.push_back(fmt::format("sound         {}", p.request.audio));
    } else {
      ok = false;
      std::fprintf(stderr, "audio: %s\n", error.c_str());
      summary_.push_back("sound         none: " + error);
    }
  }
  return ok;
}

}  // namespace sim
