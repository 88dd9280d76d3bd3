#pragma once
// What a run writes besides its trace and frames: the film (--video, with the sound as its second
// track), the sound alone (--audio FILE.wav) and the report page (--report DIR), with a progress
// line on a terminal while the film is made.
#include <memory>
#include <string>
#include <vector>

namespace sim {

class AppHost;
class FrameRecorder;
class FrontEnd;
class Trace;
struct RunResult;

struct MediaRequest {
  std::string video;        // .mp4; empty for none
  int videoFps = 30;
  double videoScale = 0.5;  // of the native screen
  std::string audio;        // .wav; empty for none
  std::string report;       // a folder for index.html; empty for none
  bool progress = true;     // the progress line (on a terminal only)

  bool NeedsSound() const { return !video.empty() || !audio.empty(); }
};

class RunMedia {
 public:
  RunMedia(AppHost& host, const MediaRequest& request);
  ~RunMedia();
  RunMedia(const RunMedia&) = delete;
  RunMedia& operator=(const RunMedia&) = delete;

  // Before the run: the film becomes a frame and audio sink of the front end, the report follows
  // the trace and the recorder's frames (null without --frames). False with `error` when the
  // report's folder cannot be written.
  bool Start(FrontEnd& frontEnd, Trace& trace, FrameRecorder* frames, std::string* error);
  // Once a frame, after it; `fraction` of the script done, for the progress line.
  void AfterFrame(double fraction);
  // Closes the film and writes the WAV. False when one of them could not be written (said on
  // stderr).
  bool Finish();
  // Lines for the run's summary ("video   out/demo/demo.mp4 (1915 frames, ...)").
  const std::vector<std::string>& Summary() const { return summary_; }
  // After Finish: the report's page, with the run's summary; returns where it is (or why not).
  std::string WriteReport(const std::string& script, const std::vector<std::string>& commandLine,
                          const std::vector<std::pair<std::string, std::string>>& summary, const RunResult& result);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::vector<std::string> summary_;
  long long framesSeen_ = 0;
};

}  // namespace sim
