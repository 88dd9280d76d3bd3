#pragma once
// The simulated clock counts frames; times are computed from the frame count (piecewise, if the
// target frame rate changes), never summed from floats.
namespace engine {

class Time {
 public:
  long long FrameCount() const { return frame_; }
  double Seconds() const { return baseSeconds_ + static_cast<double>(frame_ - baseFrame_) / fps_; }
  double DeltaTime() const { return 1.0 / fps_; }
  int TargetFrameRate() const { return fps_; }

  void SetTargetFrameRate(int fps) {
    if (fps <= 0 || fps == fps_) return;
    baseSeconds_ = Seconds();
    baseFrame_ = frame_;
    fps_ = fps;
  }
  void Advance() { ++frame_; }

 private:
  long long frame_ = 0;
  long long baseFrame_ = 0;
  double baseSeconds_ = 0;
  int fps_ = 30;
};

}  // namespace engine
