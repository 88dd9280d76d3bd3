/*
 * Delivers picture and sound of the app to the attached sinks after each step and paces the steps
 * by the clock. AfterStep asks the frame sinks first, and RenderNow then describes the scene and
 * draws it into the one frame they all receive. Drawing uses the shared renderer if one is set,
 * otherwise an own one made on first need. Sinks, clock and shared renderer are held as plain
 * pointers, so they must outlive their use here.
 */
#include "sim/run/front_end.h"

#include <chrono>

#include "platform/audio/audio_output.h"
#include "platform/audio/audio_sink.h"
#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/loop/frame_clock.h"
#include "platform/render/frame_description.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/frame_sink.h"
#include "platform/render/scene_renderer.h"
#include "sim/host/app_host.h"

namespace sim {
namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

struct FrontEnd::Impl {
  engine::SimulatedClock simulated;
  // Points into this same struct by default, so it is never null; SetClock returns to it when
  // given null.
  engine::FrameClock* clock = &simulated;
  std::vector<engine::FrameSink*> frameSinks;
  // Scratch list, like `samples` below: kept between steps so that its storage is reused.
  std::vector<engine::FrameSink*> wanting;
  struct Audio {
    engine::AudioSink* sink;
    std::unique_ptr<engine::LiveMix> mix;
  };
  std::vector<Audio> audio;
  std::vector<float> samples;
  engine::SceneRenderer scene;
  engine::FrameDescription description;
  std::unique_ptr<engine::FrameRenderer> renderer;
  engine::FrameRenderer* shared = nullptr;
  // Set before the first attempt, so a failed creation is not repeated every frame; the reason
  // stays in renderError_.
  bool triedRenderer = false;
  float scale = 1;
};

FrontEnd::FrontEnd(AppHost& host) : host_(host), impl_(std::make_unique<Impl>()) {}
FrontEnd::~FrontEnd() = default;

void FrontEnd::SetClock(engine::FrameClock* clock) { impl_->clock = clock ? clock : &impl_->simulated; }
engine::FrameClock& FrontEnd::Clock() { return *impl_->clock; }
void FrontEnd::AddFrameSink(engine::FrameSink* sink) { impl_->frameSinks.push_back(sink); }

void FrontEnd::AddAudioSink(engine::AudioSink* sink, const engine::MixOptions& mix) {
  // A mix for each sink, so that sinks can differ in their options.
  impl_->audio.push_back({sink, std::make_unique<engine::LiveMix>(host_.Audio(), mix)});
}

void FrontEnd::SetRenderScale(float scale) {
  // Remembered even with no renderer yet: RenderNow applies it when it creates its own, and to a
  // shared one around each frame.
  impl_->scale = scale;
  if (impl_->renderer) impl_->renderer->SetScale(scale);
}

void FrontEnd::ShareRenderer(engine::FrameRenderer* renderer) { impl_->shared = renderer; }

bool FrontEnd::RenderNow() {
  Impl& p = *impl_;
  if (p.shared) {
    const auto start = std::chrono::steady_clock::now();
    p.scene.Describe(host_.Engine(), p.description);
    // The earlier setting is put back afterwards, so a log that was already off stays off.
    const bool logOn = engine::Log::Enabled();
    engine::Log::SetEnabled(false);
    // The lender's scale is restored after the draw: with 1 there and 0.5 here, this frame is
    // drawn at 0.5 and the renderer goes back at 1.
    const float own = p.shared->Scale();
    p.shared->SetScale(p.scale);
    const bool ok = p.shared->Render(p.description, frame_);
    p.shared->SetScale(own);
    engine::Log::SetEnabled(logOn);
    times_.renderSeconds = SecondsSince(start);
    if (!ok) renderError_ = "a frame could not be drawn";
    return ok;
  }
  if (!p.triedRenderer) {
    p.triedRenderer = true;
    // The renderer's own start-up lines are not the app's: they stay out of the trace, so a run
    // with sinks and one without trace alike.
    const bool logOn = engine::Log::Enabled();
    engine::Log::SetEnabled(false);
    p.renderer = engine::FrameRenderer::Create(&renderError_);
    engine::Log::SetEnabled(logOn);
    if (!p.renderer && renderError_.empty()) renderError_ = "no OpenGL ES 3 context";
    if (p.renderer) p.renderer->SetScale(p.scale);
  }
  if (!p.renderer) return false;
  const auto start = std::chrono::steady_clock::now();
  p.scene.Describe(host_.Engine(), p.description);
  // What goes wrong drawing a sink's frame is not the app's: it stays out of the trace too.
  const bool logOn = engine::Log::Enabled();
  engine::Log::SetEnabled(false);
  const bool ok = p.renderer->Render(p.description, frame_);
  engine::Log::SetEnabled(logOn);
  times_.renderSeconds = SecondsSince(start);
  if (!ok) renderError_ = "a frame could not be drawn";
  return ok;
}

void FrontEnd::AfterStep() {
  Impl& p = *impl_;
  const engine::Time& time = host_.Engine().GetTime();
  p.wanting.clear();
  // All sinks are asked before anything is drawn, so two takers cost one rendering and none costs
  // nothing. If drawing fails, no sink gets a frame in this step.
  for (engine::FrameSink* sink : p.frameSinks)
    if (sink->WantsFrame(time.FrameCount(), time.Seconds())) p.wanting.push_back(sink);
  if (!p.wanting.empty() && RenderNow())
    for (engine::FrameSink* sink : p.wanting) sink->TakeFrame(frame_, time.FrameCount(), time.Seconds());
  if (!p.audio.empty()) {
    const auto start = std::chrono::steady_clock::now();
    for (auto& a : p.audio) {
      // The sample buffer is refilled for each sink; a mix with nothing new returns 0 and its sink
      // is not called.
      const int frames = a.mix->MixUntilNow(p.samples);
      if (frames > 0) a.sink->Play(p.samples.data(), frames);
    }
    times_.audioSeconds = SecondsSince(start);
  }
  // Waits last, after drawing and mixing, and also when no sink wanted anything.
  p.clock->WaitForNextFrame();
}

}  // namespace sim
