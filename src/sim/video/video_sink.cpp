/*
 * Passes a front end's pictures and samples on to a film writer. WantsFrame says whether the next
 * picture is due, TakeFrame opens the writer on first use and counts what was accepted, and Play
 * drops leading samples before handing on the rest. The size and frame rate are fixed in the
 * constructor, while the origin is the clock of the first picture. A failure releases the writer,
 * and from then on frames are refused and samples ignored. Finish closes the file and must come
 * after the last frame and sample.
 */
#include "sim/video/video_sink.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/render/texture.h"
#include "sim/video/video_writer.h"

namespace sim {
namespace {

constexpr double kTimeSlack = 1e-6;

// The result is even because half the value is rounded and then doubled: 333 gives 167 * 2 = 334.
int EvenAtLeast16(double v) { return std::max(16, static_cast<int>(std::lround(v / 2)) * 2); }

}  // namespace

struct VideoSink::Impl {
  VideoRequest request;
  VideoSettings settings;
  VideoReport report;
  std::unique_ptr<VideoWriter> writer;
  double soundFrom = 0;
  // Negative means that no picture has come yet; WantsFrame then accepts whatever time it is
  // given.
  double origin = -1;              // clock time of the first picture
  long long soundSkipped = 0;      // sample frames before the first picture, left out
  bool opened = false, failed = false;

  void Fail(const std::string& what) {
    if (!failed) std::fprintf(stderr, "video: %s\n", what.c_str());
    failed = true;
    writer.reset();
  }

  // Called from the first TakeFrame and not from the constructor, so a run without pictures
  // creates no file.
  bool Open() {
    opened = true;
    std::error_code ec;
    if (request.file.has_parent_path()) std::filesystem::create_directories(request.file.parent_path(), ec);
    std::string error;
    writer = VideoWriter::Open(request.file, settings, &error);
    if (!writer) Fail(error);
    return writer != nullptr;
  }
};

VideoSink::VideoSink(VideoRequest request, int nativeWidth, int nativeHeight, double soundFrom)
    : impl_(std::make_unique<Impl>()) {
  Impl& p = *impl_;
  p.request = std::move(request);
  p.request.fps = std::clamp(p.request.fps, 1, 30);
  p.settings.width = EvenAtLeast16(nativeWidth * p.request.scale);
  p.settings.height = EvenAtLeast16(nativeHeight * p.request.scale);
  p.settings.fps = p.request.fps;
  p.settings.sound = p.request.sound;
  p.report.width = p.settings.width;
  p.report.height = p.settings.height;
  p.soundFrom = soundFrom;
}

VideoSink::~VideoSink() = default;

// Changes nothing, so asking twice gives the same answer; the count moves on in TakeFrame. With
// origin 1.0 and 15 fps, after three pictures the next is wanted from 1.2 on.
bool VideoSink::WantsFrame(long long, double seconds) {
  const Impl& p = *impl_;
  if (p.failed) return false;
  // Picture n of the film shows the clock at origin + n / fps.
  return p.origin < 0 || seconds + kTimeSlack >= p.origin + static_cast<double>(p.report.frames) / p.request.fps;
}

void VideoSink::TakeFrame(const engine::Texture& screen, long long, double seconds) {
  Impl& p = *impl_;
  if (p.failed || (!p.opened && !p.Open())) return;
  if (p.origin < 0) p.origin = seconds;
  if (!p.writer->AddFrame(screen)) return p.Fail(p.writer->Error());
  ++p.report.frames;
}

void VideoSink::Play(const float* samples, int frames) {
  Impl& p = *impl_;
  if (p.failed || !p.writer || !p.request.sound) return;
  const long long skip =
      std::max(0LL, std::llround((p.origin - p.soundFrom) * p.settings.sampleRate) - p.soundSkipped);
  // The minimum is taken in long long, so a large skip cannot overflow the int. With 1500 still to
  // drop and blocks of 1024, the first block goes whole and the second loses 476.
  const int dropped = static_cast<int>(std::min<long long>(skip, frames));
  p.soundSkipped += dropped;
  // Samples are interleaved, so the offset counts floats: 100 dropped stereo frames move the
  // pointer by 200. A block dropped whole is not handed on at all.
  if (frames > dropped && !p.writer->AddSound(samples + static_cast<size_t>(dropped) * p.settings.channels,
                                              frames - dropped))
    p.Fail(p.writer->Error());
}

bool VideoSink::Finish() {
  Impl& p = *impl_;
  if (!p.writer) return false;
  p.report.seconds = static_cast<double>(p.report.frames) / p.request.fps;
  const bool ok = p.writer->Finish();
  // Read before the writer is released, also when finishing failed, so the report still shows the
  // time spent.
  const VideoTimings& t = p.writer->Timings();
  p.report.convert = t.convert;
  p.report.encode = t.encode;
  p.report.mux = t.mux;
  if (!ok) p.Fail(p.writer->Error());
  p.writer.reset();
  return ok;
}

bool VideoSink::Failed() const { return impl_->failed; }
const VideoReport& VideoSink::Report() const { return impl_->report; }
const VideoRequest& VideoSink::Request() const { return impl_->request; }

}  // namespace sim
