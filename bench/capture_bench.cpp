// Frames and photos of a running scene on the simulated phone (sim/frames/sample_ar_scene.h: the
// room as the camera picture, scenery, a portal with the other world, a dissolving character, a
// transparent pane, particles, a post-processing look and the HUD; here with a 2,000-point cloud).
//
//   BM_SceneFrame/1080x1920   scene walk, drawing and read-back of one frame. Target: under 30 ms.
//   BM_DescribeScene          the scene walk alone (filling the frame description), and the heap
//                             allocations it makes a frame ("allocs").
//   BM_CaptureStep/1080x2340  what the photo adds once its frame is drawn: read-back, PNG encoding
//                             on all cores, writing image.png (temporary file, sync, rename).
//                             Target: under 15 ms.
#include <benchmark/benchmark.h>

#include "allocation_count.h"
#include "process_cpu.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "bench_phone.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/png_writer.h"
#include "platform/render/scene_renderer.h"
#include "platform/storage/atomic_file.h"

namespace {

using bench::Phone;

void BM_SceneFrame(benchmark::State& state) {
  Phone phone(1080, 1920);
  engine::ScreenCapture* capture = phone.Capture(state);
  if (!capture) return;
  engine::Texture frame;
  capture->Render(frame);  // uploads, glyphs and shader variants out of the way
  bench::ProcessCpuCounter cpu(state);
  for (auto _ : state) {
    capture->Render(frame);
    benchmark::DoNotOptimize(frame.rgba.data());
  }
  state.SetLabel("1080x1920");
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DescribeScene(benchmark::State& state) {
  Phone phone(1080, 1920);
  if (!phone.host) return state.SkipWithError("the simulated phone could not be made");
  engine::SceneRenderer renderer;
  engine::FrameDescription frame;
  for (int warm = 0; warm < 3; ++warm) renderer.Describe(phone.host->Engine(), frame);  // the lists sized
  const long long before = g_allocations.load();
  for (auto _ : state) {
    renderer.Describe(phone.host->Engine(), frame);
    benchmark::DoNotOptimize(frame.world.data());
  }
  state.counters["allocs"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["draws"] = static_cast<double>(frame.world.size() + frame.background.size());
  state.counters["ui"] = static_cast<double>(frame.ui.size());
}
BENCHMARK(BM_DescribeScene)->Unit(benchmark::kMicrosecond);

void BM_CaptureStep(benchmark::State& state) {
  Phone phone(1080, 2340);
  engine::ScreenCapture* capture = phone.Capture(state);
  if (!capture) return;
  engine::Texture photo;
  capture->Render(photo);
  const std::filesystem::path file = phone.folder / "data" / "image.png";
  std::string error;
  size_t bytes = 0;
  engine::PngEncoder encoder;
  for (auto _ : state) {
    capture->Renderer()->ReadBack(photo);
    const std::span<const std::uint8_t> png = encoder.Encode(photo);
    if (!engine::WriteFileAtomically(file, png, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    bytes = png.size();
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
  state.SetLabel("1080x2340");
}
BENCHMARK(BM_CaptureStep)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
