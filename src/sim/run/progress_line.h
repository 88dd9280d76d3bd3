#pragma once
// One line on stderr that redraws itself while a long run renders: a bar of the script's
// progress, the simulated time, the frames done and their rate on the wall clock. Only on a
// terminal; elsewhere it stays silent, so logs and pipes get no carriage returns.
#include <chrono>
#include <cstdio>
#include <string>

namespace sim {

class ProgressLine {
 public:
  // `enabled` false (or stderr not a terminal) draws nothing.
  explicit ProgressLine(bool enabled = true);
  ~ProgressLine() { End(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // At most a few redraws a second, whatever the call rate. `fraction` is in [0, 1].
  void Update(double fraction, double simulatedSeconds, long long frames, const char* what);
  // Ends the line so that what is printed next starts on its own.
  void End();
  bool Shown() const { return shown_; }

  // The line as drawn (for the tests).
  static std::string Format(double fraction, double simulatedSeconds, long long frames, double fps,
                            const char* what);

 private:
  bool enabled_;
  bool shown_ = false;
  bool started_ = false;
  long long startFrames_ = 0;
  std::chrono::steady_clock::time_point start_, last_;
};

}  // namespace sim
