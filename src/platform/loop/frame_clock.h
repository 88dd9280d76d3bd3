#pragma once
// When a front end starts the next frame. The engine's time always counts frames (time.h), so the
// app sees the same times whichever clock runs it; a clock only decides how fast frames come: as
// fast as the machine allows (a headless run) or at the target rate on the wall clock (the preview
// window, a run with --realtime).
#include <chrono>

namespace engine {

class FrameClock {
 public:
  virtual ~FrameClock() = default;
  // Returns when the next frame may start.
  virtual void WaitForNextFrame() = 0;
  // Frames stopped coming for a while (the simulation was paused): count afresh from now rather
  // than rushing to catch up.
  virtual void Restart() {}
};

// A headless run: never waits.
class SimulatedClock final : public FrameClock {
 public:
  void WaitForNextFrame() override {}
};

// Frames on the wall clock at a fixed rate. A frame that comes late is not made up for by rushing
// the next ones: once more than a frame behind, the clock counts on from the late frame.
class WallClock final : public FrameClock {
 public:
  explicit WallClock(int framesPerSecond);
  void WaitForNextFrame() override;
  void Restart() override;
  // Frames that began more than a whole frame late.
  long long LateFrames() const { return late_; }

 private:
  using Clock = std::chrono::steady_clock;
  Clock::duration period_;
  Clock::time_point next_;
  bool started_ = false;
  long long late_ = 0;
};

}  // namespace engine
