#pragma once
// What differs between the front ends over the same app (the headless run, the preview window,
// video output): the clock that paces the frames, the sinks that take rendered frames of the
// phone's screen and the sinks that take its sound. The input side is InputCommands, where both
// the script runner and the window give their commands.
//
// After every step, AfterStep() renders the phone's screen once if a frame sink wants the frame,
// hands it to those that asked, mixes the frame's sound for the audio sinks, then waits for the
// clock. Its renderer is its own, so the app's photo capture is untouched by what a sink asks for.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_mixdown.h"
#include "platform/render/texture.h"

namespace engine {
class FrameClock;
class FrameRenderer;
class FrameSink;
class AudioSink;
}  // namespace engine

namespace sim {

class AppHost;

struct FrontEndTimes {
  double renderSeconds = 0;  // the last frame's scene description, drawing and read-back
  double audioSeconds = 0;   // the last frame's mix
};

class FrontEnd {
 public:
  explicit FrontEnd(AppHost& host);
  ~FrontEnd();
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  // Not owned. Without one, frames come as fast as they are made.
  void SetClock(engine::FrameClock* clock);
  engine::FrameClock& Clock();
  void AddFrameSink(engine::FrameSink* sink);
  // Audio sinks hear the mix with these options; the host must keep samples (SimOptions).
  void AddAudioSink(engine::AudioSink* sink, const engine::MixOptions& mix = {});

  void AfterStep();

  // Frames for the sinks are drawn at this fraction of the screen's size (a window showing it
  // smaller); 1 by default.
  void SetRenderScale(float scale);
  // Draws with `renderer` (not owned; it must outlive the front end, or be unset first) instead
  // of one of its own, at this front end's scale for each frame and back at the renderer's own
  // after: a run that also captures pictures then keeps one GL context and one copy of every
  // texture. Null goes back to a renderer of its own.
  void ShareRenderer(engine::FrameRenderer* renderer);
  // Renders the screen now into the last frame, whether or not a sink asked; false without GL.
  bool RenderNow();
  const engine::Texture& LastFrame() const { return frame_; }
  // Why nothing can be rendered (empty while it can, or nothing was tried).
  const std::string& RenderError() const { return renderError_; }
  const FrontEndTimes& Times() const { return times_; }

 private:
  struct Impl;
  AppHost& host_;
  std::unique_ptr<Impl> impl_;
  engine::Texture frame_;
  std::string renderError_;
  FrontEndTimes times_;
};

}  // namespace sim
