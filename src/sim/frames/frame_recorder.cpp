#include "sim/frames/frame_recorder.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

#include "platform/loop/idle_memory.h"
#include "platform/loop/engine.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/png_writer.h"
#include "platform/render/screen_capture.h"

namespace sim {
namespace {

constexpr double kTimeSlack = 1e-6;  // the clock's own allowance for comparing running times

// Keeps file names portable: letters, digits, '-' and '_'; anything else becomes '_'.
std::string Label(const std::string& text) {
  std::string out;
  for (unsigned char c : text) out += std::isalnum(c) || c == '-' || c == '_' ? static_cast<char>(c) : '_';
  return out.substr(0, 48);
}

}  // namespace

FrameRecorder::FrameRecorder(engine::Engine& engine, std::filesystem::path folder, double intervalSeconds)
    : engine_(engine),
      folder_(std::move(folder)),
      interval_(intervalSeconds),
      terminal_(isatty(STDERR_FILENO) != 0) {}

FrameRecorder::~FrameRecorder() {
  if (progressShown_) std::fputc('\n', stderr);
}

void FrameRecorder::Complain(const std::string& what) {
  std::fprintf(stderr, "%sframes: %s\n", progressShown_ ? "\n" : "", what.c_str());
  progressShown_ = false;
}

void FrameRecorder::MaybeRecord(const std::string& reason) {
  const double now = engine_.GetTime().Seconds();
  const bool changed = !reason.empty() && reason != lastReason_;
  lastReason_ = reason;
  const bool due = interval_ > 0 && now + kTimeSlack >= nextAt_;
  if (due) {
    while (nextAt_ <= now + kTimeSlack) nextAt_ += interval_;
  }
  if (due || changed) Record(changed ? reason : std::string());
}

void FrameRecorder::RecordNow(const std::string& name) {
  Record(name);
}

bool FrameRecorder::Record(const std::string& label) {
  if (disabled_) return false;
  engine::ScreenCapture& capture = engine::ScreenCapture::Of(engine_);
  if (!capture.Available()) {
    disabled_ = true;
    Complain("not rendered: " + capture.UnavailableReason());
    return false;
  }
  if (!folderReady_) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) {
      disabled_ = true;
      Complain(fmt::format("not rendered: the folder {} cannot be made: {}", folder_.string(), ec.message()));
      return false;
    }
    folderReady_ = true;
  }
  // The pictures come now and then at the screen's full size, between a film's smaller frames or
  // none, often as a new scene's first shaders are compiled: the compiler's pages go before the
  // full-size framebuffers come (and after, if this frame compiled more: the renderer sees to it),
  // the framebuffers while the picture is encoded, and the picture once it is written.
  engine::ReleaseIdleMemory();
  const bool drawn = capture.Render(frame_);
  capture.Renderer()->ReleaseTargets();
  struct FreePicture {
    engine::Texture& picture;
    ~FreePicture() { picture = engine::Texture(); }
  } freePicture{frame_};
  if (!drawn) {
    Complain(fmt::format("frame {} could not be drawn", engine_.GetTime().FrameCount()));
    return false;
  }
  const long long frameNumber = engine_.GetTime().FrameCount();
  const double seconds = engine_.GetTime().Seconds();
  std::string name = fmt::format("{:04}_f{:06}_t{:.3f}s", count_, frameNumber, seconds);
  if (!label.empty()) name += "_" + Label(label);
  const std::filesystem::path file = folder_ / (name + ".png");
  std::string error;
  const bool written = engine::WritePngFile(frame_, file, &error);
  engine::ReleasePngBuffers();  // some 9 MB that would wait a second for the next picture
  if (!written) {
    Complain(error);
    return false;
  }
  ++count_;
  files_.push_back(file);
  std::string caption = fmt::format("#{}  {:.2f} s", count_ - 1, seconds);
  if (!label.empty()) caption += "\n" + label;
  captions_.push_back(std::move(caption));
  if (listener_) listener_(file, frame_, frameNumber, seconds, label);
  Progress();
  return true;
}

void FrameRecorder::Progress() {
  if (!terminal_ || !showProgress_) return;
  std::fprintf(stderr, "\rframes: %d written (t = %.1f s)", count_, engine_.GetTime().Seconds());
  std::fflush(stderr);
  progressShown_ = true;
}

bool FrameRecorder::WriteContactSheet() {
  if (files_.empty()) return false;
  engine::FrameRenderer* renderer = engine::ScreenCapture::Of(engine_).Renderer();
  if (!renderer) return false;
  std::vector<SheetCell> cells;
  for (size_t i = 0; i < files_.size(); ++i) cells.push_back({files_[i], captions_[i]});
  std::string error;
  if (!sim::WriteContactSheet(*renderer, cells, folder_ / "contact_sheet.png", &error)) {
    Complain(error.empty() ? "the contact sheet could not be drawn" : error);
    return false;
  }
  if (progressShown_) {
    std::fputc('\n', stderr);
    progressShown_ = false;
  }
  return true;
}

}  // namespace sim
