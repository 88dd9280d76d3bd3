// The preview window's frame with the character on screen: the shipped pinch flow plays headless up
// to the motion selection (Elvarn placed, awake, in view), then each iteration is one frame as
// `velkin-sim play` makes it, without the panel and the swap (those need a display; --stats
// measures them in the window):
//
//   BM_PreviewFrame/height     the app's step, the scene drawn as high as the window shows it (817:
//                              a 900-pixel-high window; 972: 90 % of a 1080p desktop; 0: the
//                              screen's own size, 1536 in the AR scene) and read back, then
//                              uploaded into a texture of a second GL context, as into the window's.
//                              Target: under 33.3 ms (30 fps) together with the present.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <filesystem>

#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/render/egl_context.h"
#include "sim/host/app_host.h"
#include "sim/run/front_end.h"
#include "sim/run/script_runner.h"
#include "sim/run/trace_collector.h"
#include "sim/script/script.h"
#include "sim/trace/trace.h"

namespace {

void BM_PreviewFrame(benchmark::State& state) {
  engine::Log::ClearSinks();
  sim::SimOptions options;
  options.device = sim::DeviceProfile::For(engine::RuntimePlatform::Android,
                                           std::filesystem::temp_directory_path() / "preview_bench" / "data");
  options.fresh = true;
  options.keepAudioSamples = true;
  std::string error;
  auto host = sim::AppHost::Create(options, &error);
  if (!host) return state.SkipWithError(error.c_str());
  sim::Script script;
  std::vector<sim::ScriptError> errors;
  const auto flow = std::filesystem::path(VELKIN_TEST_CONTENT) / ".." / "tests" / "flows" / "pinch.script";
  if (!sim::LoadScript(flow.string(), script, errors)) return state.SkipWithError("the pinch flow cannot be read");
  // Up to the motion selection, with the how-to popup closed: the character stands in view.
  while (!script.commands.empty() && script.commands.back().kind != sim::CommandKind::WaitUntil)
    script.commands.pop_back();
  sim::Trace trace;
  sim::TraceCollector collector(*host, trace);
  sim::ScriptRunner runner(*host, trace, collector);
  if (sim::RunResult r = runner.Run(script); !r.ok) return state.SkipWithError(r.failure.c_str());

  sim::FrontEnd frontEnd(*host);
  const int height = host->Engine().Screen().height;
  frontEnd.SetRenderScale(state.range(0) > 0 ? std::min(1.0f, static_cast<float>(state.range(0)) / height) : 1.0f);
  if (!frontEnd.RenderNow()) return state.SkipWithError(frontEnd.RenderError().c_str());
  auto window = engine::EglContext::Create(&error);
  if (!window) return state.SkipWithError(error.c_str());
  window->MakeCurrent();
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  const engine::Texture& frame = frontEnd.LastFrame();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, frame.width, frame.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
  for (auto _ : state) {
    host->Step();
    collector.AfterFrame();
    frontEnd.RenderNow();
    window->MakeCurrent();
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
    glFinish();
  }
  window->MakeCurrent();
  glDeleteTextures(1, &texture);
  state.SetLabel(std::to_string(frame.width) + "x" + std::to_string(frame.height) + " " + collector.Last().state.value_or("-"));
}
BENCHMARK(BM_PreviewFrame)->Arg(817)->Arg(972)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
