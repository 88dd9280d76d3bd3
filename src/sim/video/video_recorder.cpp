/*
 * Draws and encodes a film alongside the running engine. The first AfterFrame opens the writer and
 * fixes the film's size and origin; each call then draws a picture if one is due and mixes sound
 * up to the current clock. report.frames is the film's own clock: it decides when the next picture
 * is due and how long the film is. A failure at any step releases the writer, after which
 * AfterFrame does nothing and Finish returns false. Finish comes last, because it adds the
 * remaining sound and closes the file.
 */
#include "sim/video/video_recorder.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/loop/engine.h"
#include "platform/render/frame_description.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/screen_capture.h"
#include "platform/render/texture.h"
#include "sim/video/frame_scale.h"
#include "sim/video/video_writer.h"

namespace sim {
namespace {

using Clock = std::chrono::steady_clock;
// Seconds of tolerance in Due: a clock that rounding left just short of a picture's moment still
// counts, where a bare comparison would put the picture off to the next frame.
constexpr double kTimeSlack = 1e-6;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Halving before rounding makes the result even: 585 gives lround(292.5) = 293, so 586. Tiny or
// negative values end at 16.
int EvenAtLeast16(double v) { return std::max(16, static_cast<int>(std::lround(v / 2)) * 2); }

}  // namespace

struct VideoRecorder::Impl {
  engine::Engine& engine;
  const engine::AudioOutput* sound;
  VideoRequest request;
  VideoReport report;
  std::unique_ptr<VideoWriter> writer;
  std::optional<engine::AudioMixer> mixer;
  engine::SceneRenderer scene;
  engine::FrameDescription description;
  engine::Texture picture;
  std::vector<float> samples;
  double origin = 0;  // clock time of the first picture
  bool started = false;
  bool failed = false;

  Impl(engine::Engine& e, const engine::AudioOutput* s, VideoRequest r) : engine(e), sound(s), request(std::move(r)) {}

  // Prints the first failure only. `what` may refer to the writer's own error string, so it has to
  // be printed before the writer is released.
  void Fail(const std::string& what) {
    if (!failed) std::fprintf(stderr, "video: %s\n", what.c_str());
    failed = true;
    writer.reset();
  }

  bool Start() {
    started = true;
    engine::ScreenCapture& capture = engine::ScreenCapture::Of(engine);
    if (!capture.Available()) {
      Fail("not recorded: " + capture.UnavailableReason());
      return false;
    }
    const auto& screen = engine.Screen();
    VideoSettings settings;
    settings.width = EvenAtLeast16(screen.nativeWidth * request.scale);
    settings.height = EvenAtLeast16(screen.nativeHeight * request.scale);
    settings.fps = request.fps;
    settings.sound = sound != nullptr;
    std::error_code ec;
    if (request.file.has_parent_path()) std::filesystem::create_directories(request.file.parent_path(), ec);
    std::string error;
    writer = VideoWriter::Open(request.file, settings, &error);
    if (!writer) {
      Fail(error);
      return false;
    }
    report.width = settings.width;
    report.height = settings.height;
    // This is the current frame's clock, so with no pictures counted yet Due holds at once and the
    // first picture is drawn in the same AfterFrame. The mixer starts from the same moment.
    origin = engine.GetTime().Seconds();
    if (sound) mixer.emplace(*sound, engine::MixOptions{settings.sampleRate, settings.channels}, origin);
    return true;
  }

  // Whether the picture of this frame belongs in the film: frame n of the film shows the clock at
  // origin + n / fps.
  bool Due() const {
    const double now = engine.GetTime().Seconds();
    // With origin 2.0 and 10 fps, the fourth picture (frames == 3) is due at 2.3. Moments are
    // computed from the count, not added up, so rounding errors do not pile up.
    return now + kTimeSlack >= origin + static_cast<double>(report.frames) / request.fps;
  }

  void MixUntil(double until) {
    // There is no mixer for a silent film. `failed` matters because Picture may have released the
    // writer earlier in the same AfterFrame.
    if (!mixer || failed) return;
    const auto start = Clock::now();
    const int n = mixer->MixUntil(until, samples);
    report.mix += Since(start);
    if (n > 0 && !writer->AddSound(samples.data(), n)) Fail(writer->Error());
  }

  void Picture() {
    engine::FrameRenderer* renderer = engine::ScreenCapture::Of(engine).Renderer();
    const auto start = Clock::now();
    scene.Describe(engine, description);
    // Describe runs again for each picture, so the scaling starts from a new description and not
    // from one already scaled.
    ScaleFrame(description, report.width, report.height);
    const bool drawn = renderer && renderer->Render(description, picture);
    report.render += Since(start);
    if (!drawn) return Fail(fmt::format("frame {} could not be drawn", engine.GetTime().FrameCount()));
    if (!writer->AddFrame(picture)) return Fail(writer->Error());
    // Counted only once the writer has accepted the picture, so a failed one neither moves the
    // next due time nor lengthens the film.
    ++report.frames;
  }
};

VideoRecorder::VideoRecorder(engine::Engine& engine, const engine::AudioOutput* sound, VideoRequest request)
    : impl_(std::make_unique<Impl>(engine, sound, std::move(request))) {
  // Goes through impl_ because the parameter has been moved from. After the clamp, 0 becomes 1 and
  // 60 becomes 30, so the divisions by fps cannot divide by zero.
  impl_->request.fps = std::clamp(impl_->request.fps, 1, 30);
}
VideoRecorder::~VideoRecorder() = default;

void VideoRecorder::AfterFrame() {
  Impl& p = *impl_;
  if (p.failed) return;
  if (!p.started && !p.Start()) return;
  if (p.Due()) p.Picture();
  p.MixUntil(p.engine.GetTime().Seconds());
}

bool VideoRecorder::Finish() {
  Impl& p = *impl_;
  // Without a writer the recorder never started, has failed or is already finished, so a second
  // call returns false.
  if (!p.writer) return false;
  p.report.seconds = static_cast<double>(p.report.frames) / p.request.fps;
  // The last picture also lasts 1 / fps, so the sound runs to its end: 45 pictures at 30 fps give
  // 1.5 s, though the last one began at about 1.47 s.
  p.MixUntil(p.origin + p.report.seconds);
  // The mix just above can fail and release the writer, which the next line uses.
  if (p.failed) return false;
  const bool ok = p.writer->Finish();
  // A reference into the writer, so the values are copied out before the writer is released.
  const VideoTimings& t = p.writer->Timings();
  p.report.convert = t.convert;
  p.report.encode = t.encode;
  p.report.mux = t.mux;
  if (!ok) p.Fail(p.writer->Error());
  p.writer.reset();
  return ok;
}

bool VideoRecorder::Failed() const { return impl_->failed; }
const VideoReport& VideoRecorder::Report() const { return impl_->report; }
const VideoRequest& VideoRecorder::Request() const { return impl_->request; }

}  // namespace sim
