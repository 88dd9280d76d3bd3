#pragma once
// The run as a film, as a front end's frame sink and audio sink (front_end.h): it asks for every
// frame (or every n-th, for a lower frame rate), scales each to the film's fixed size (AR scenes
// render smaller than the screen) and hands it to the encoder, and the sound mixed after each
// frame goes with it, so nothing of the run accumulates. The film's time 0 is its first picture;
// the sound before it is left out.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/audio/audio_sink.h"
#include "platform/render/frame_sink.h"

namespace sim {

struct VideoRequest {
  std::filesystem::path file;
  int fps = 30;        // 1..30; 30 takes every frame of the run
  double scale = 0.5;  // of the native screen size
  bool sound = true;
};

struct VideoReport {
  long long frames = 0;
  double seconds = 0;  // the film's length
  double convert = 0, encode = 0, mux = 0;  // wall seconds
  int width = 0, height = 0;
};

class VideoSink final : public engine::FrameSink, public engine::AudioSink {
 public:
  // `nativeWidth` x `nativeHeight`: the phone's screen. `soundFrom`: the clock time of the first
  // sample the front end will mix (when the sink was added).
  VideoSink(VideoRequest request, int nativeWidth, int nativeHeight, double soundFrom = 0);
  ~VideoSink() override;

  bool WantsFrame(long long frame, double seconds) override;
  void TakeFrame(const engine::Texture& screen, long long frame, double seconds) override;
  void Play(const float* samples, int frames) override;

  // Closes the file. False (said on stderr) when nothing could be written.
  bool Finish();
  bool Failed() const;
  const VideoReport& Report() const;
  const VideoRequest& Request() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sim
