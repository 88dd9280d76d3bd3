/*
 * Paces frames by a deadline on the steady clock.
 */
#include "platform/loop/frame_clock.h"

#include <thread>

namespace engine {

WallClock::WallClock(int framesPerSecond)
    : period_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / framesPerSecond))) {}

void WallClock::WaitForNextFrame() {
  const Clock::time_point now = Clock::now();
  if (!started_) {
    started_ = true;
    next_ = now + period_;
    return;
  }
  // At 30 frames per second, a call 20 ms past the deadline returns at once and keeps the
  // schedule; 40 ms past starts a new one.
  if (now > next_ + period_) {
    ++late_;
    next_ = now + period_;
    return;
  }
  std::this_thread::sleep_until(next_);
  next_ += period_;
}

void WallClock::Restart() { started_ = false; }

}  // namespace engine
