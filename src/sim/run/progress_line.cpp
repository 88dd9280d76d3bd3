/*
 * Draws a run's progress over and over on one stderr line. Update limits the redraws and measures
 * the frame rate, Format builds the text and End moves off the line. After End the next Update
 * draws at once, because shown_ is false, but the rate still counts from the first call.
 */
#include "sim/run/progress_line.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>

namespace sim {
namespace {
constexpr int kBarWidth = 24;
constexpr double kRedrawSeconds = 0.1;
}  // namespace

ProgressLine::ProgressLine(bool enabled)
    : enabled_(enabled && isatty(STDERR_FILENO) != 0) {}

std::string ProgressLine::Format(double fraction, double simulatedSeconds, long long frames, double fps,
                                 const char* what) {
  fraction = std::clamp(fraction, 0.0, 1.0);
  // Rounds to the nearest cell: a fraction of 0.5 gives 0.5 * 24 + 0.5 = 12.5, cut to 12. The
  // clamp keeps the count within 0 to 24, so neither string gets a negative length.
  const int filled = static_cast<int>(fraction * kBarWidth + 0.5);
  return fmt::format("[{}{}] {:3.0f}%  t {:7.1f} s  {} {:6}  {:5.1f} fps", std::string(filled, '#'),
                     std::string(kBarWidth - filled, '.'), fraction * 100, simulatedSeconds, what, frames, fps);
}

void ProgressLine::Update(double fraction, double simulatedSeconds, long long frames, const char* what) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  if (!started_) {  // the rate counts from the first call, not from the start-up before it
    started_ = true;
    start_ = now;
    startFrames_ = frames;
  }
  if (shown_ && std::chrono::duration<double>(now - last_).count() < kRedrawSeconds) return;
  last_ = now;
  const double wall = std::chrono::duration<double>(now - start_).count();
  // The first call has no time elapsed, hence 0; 60 more frames after 2 s give 30.
  const double fps = wall > 0 ? static_cast<double>(frames - startFrames_) / wall : 0;
  std::fprintf(stderr, "\r%s", Format(fraction, simulatedSeconds, frames, fps, what).c_str());
  std::fflush(stderr);
  shown_ = true;
}

void ProgressLine::End() {
  if (!shown_) return;
  std::fputc('\n', stderr);
  shown_ = false;
}

}  // namespace sim
