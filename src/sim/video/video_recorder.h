#pragma once
// The run as a film: after every frame (or every n-th, for a lower frame rate) the scene is drawn
// at the video's size and handed to the encoder, and the sound recorded so far is mixed and
// handed on with it, so nothing accumulates over the run. The picture is the native screen scaled
// by `scale` (AR scenes that render smaller are scaled up to it); the sound starts with the first
// picture. Without GL it says so once on stderr and records nothing.
#include <filesystem>
#include <memory>
#include <string>

namespace engine {
class Engine;
class AudioOutput;
}  // namespace engine

namespace sim {

struct VideoRequest {
  std::filesystem::path file;
  int fps = 30;          // 1..30; 30 takes every frame of the run
  double scale = 0.5;    // of the native screen size
  bool sound = true;
};

struct VideoReport {
  long long frames = 0;
  double seconds = 0;  // the film's length
  double render = 0, convert = 0, encode = 0, mux = 0, mix = 0;  // wall seconds
  int width = 0, height = 0;
};

class VideoRecorder {
 public:
  // `sound` must keep its samples (AudioOutputOptions::keepSamples) or be null for a silent film.
  VideoRecorder(engine::Engine& engine, const engine::AudioOutput* sound, VideoRequest request);
  ~VideoRecorder();
  VideoRecorder(const VideoRecorder&) = delete;
  VideoRecorder& operator=(const VideoRecorder&) = delete;

  // Once a frame, after it.
  void AfterFrame();
  // The rest of the sound, then the file. False (said on stderr) when nothing could be written.
  bool Finish();

  bool Failed() const;
  const VideoReport& Report() const;
  const VideoRequest& Request() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sim
