// The character as a model (content/MODEL/elvarn.glb):
//
//   BM_LoadModel             reading and converting the file. Target: under 20 ms.
//   BM_ParseModel/0, /1      the file's bytes (already read) into a model: /0 through the quick
//                            reader for plain binary files, /1 through tinygltf, for comparison.
//   BM_SampleAndSkin         one frame's animation work for him: the timeline samples its clip
//                            (pose written to the joints) and the scene walk computes his joint
//                            matrices. Target: under 20 us.
//   BM_ArFrame/0, /1         the sample AR scene at 1080 x 1920 (sim/frames/sample_ar_scene.h) drawn
//                            and read back: /0 with its primitive character as before, /1 with the
//                            model in its place, posed. Target: /1 at most 3 ms over /0, and under
//                            30 ms with two llvmpipe threads (scripts/bench.sh reruns it so).
//                            "cpu_ms" is the work of all threads per frame.
#include <benchmark/benchmark.h>

#include "allocation_count.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>

#include "bench_phone.h"
#include "process_cpu.h"
#include "platform/model/gltf_loader.h"
#include "platform/model/model_animator.h"
#include "platform/model/model_asset.h"
#include "platform/model/model_builder.h"
#include "platform/render/camera.h"
#include "platform/render/frame_description.h"
#include "platform/render/mesh_geometry.h"
#include "platform/render/scene_renderer.h"
#include "platform/resources/resources.h"
#include "platform/timeline/timeline_asset.h"
#include "platform/timeline/timeline_player.h"


namespace {

constexpr const char* kModel = "MODEL/elvarn";

std::shared_ptr<const engine::TimelineAsset> IdleTimeline() {
  std::vector<engine::ContentProblem> problems;
  return engine::TimelineAsset::Parse(
      R"({"duration": 5, "wrap": "loop", "animations": [{"clip": "Idle", "loop": true, "duration": 5}]})", "bench",
      problems);
}

void BM_LoadModel(benchmark::State& state) {
  engine::Resources resources(VELKIN_TEST_CONTENT);
  size_t triangles = 0, vertices = 0;
  for (auto _ : state) {
    resources.Release(kModel);
    auto model = resources.TryLoadModel(kModel);
    if (!model) return state.SkipWithError(model.error.c_str());
    triangles = vertices = 0;
    for (auto& m : model.asset->meshes) {
      triangles += m.geometry->indices.size() / 3;
      vertices += m.geometry->vertices.size();
    }
  }
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_LoadModel)->Unit(benchmark::kMillisecond);

void BM_ParseModel(benchmark::State& state) {
  const auto reader = state.range(0) == 0 ? engine::GltfReader::Plain : engine::GltfReader::General;
  std::ifstream in(std::string(VELKIN_TEST_CONTENT) + "/" + kModel + ".glb", std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string error;
  for (auto _ : state) {
    auto model = engine::LoadGltfModel(bytes, kModel, "elvarn.glb", &error, reader);
    if (!model) return state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(model.get());
  }
  state.SetLabel(state.range(0) == 0 ? "plain reader" : "tinygltf");
}
BENCHMARK(BM_ParseModel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SampleAndSkin(benchmark::State& state) {
  engine::Resources resources(VELKIN_TEST_CONTENT);
  auto model = resources.TryLoadModel(kModel);
  if (!model) return state.SkipWithError(model.error.c_str());
  engine::Engine e;
  engine::ObjectHandle cam = e.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->GetTransform().SetPosition({0, 1, -2.5f});
  cam->AddComponent<engine::Camera>();
  engine::ObjectHandle character = e.CreateObject("ElvarnCharacter");
  auto& player = character->AddComponent<engine::TimelinePlayer>();
  engine::ObjectHandle holder = e.CreateObject("Model", character);
  engine::BuildModel(e, model.asset, *holder.Get());
  e.Step();
  player.SetAsset(IdleTimeline());
  engine::SceneRenderer renderer;
  engine::FrameDescription frame;
  double t = 0;
  for (int warm = 0; warm < 3; ++warm) {  // the first frames size the pose and the frame's lists
    player.SetTime(0.5 * warm);
    player.Evaluate();
    renderer.Describe(e, frame);
  }
  long long sampling = 0, walking = 0;
  for (auto _ : state) {
    t += 1.0 / 30;
    if (t > 5) t = 0;
    const long long a = g_allocations.load();
    player.SetTime(t);
    player.Evaluate();
    const long long b = g_allocations.load();
    renderer.Describe(e, frame);
    sampling += b - a;
    walking += g_allocations.load() - b;
    benchmark::DoNotOptimize(frame.joints.data());
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["sample_allocs"] = static_cast<double>(sampling) / frames;
  state.counters["walk_allocs"] = static_cast<double>(walking) / frames;
  state.counters["joints"] = static_cast<double>(frame.joints.size());
  state.counters["draws"] = static_cast<double>(frame.world.size());
}
BENCHMARK(BM_SampleAndSkin)->Unit(benchmark::kMicrosecond);

void BM_ArFrame(benchmark::State& state) {
  bench::Phone phone(1080, 1920);
  engine::ScreenCapture* capture = phone.Capture(state);
  if (!capture) return;
  engine::Engine& e = phone.host->Engine();
  if (state.range(0) == 1) {
    engine::Object* elvarn = phone.scene.world->GetTransform().Find("Elvarn").Get();
    auto model = phone.host->Resources().TryLoadModel(kModel);
    if (!elvarn || !model) return state.SkipWithError("no character or no model");
    for (const char* part : {"Body", "Head"})
      if (engine::Object* o = elvarn->GetTransform().Find(part).Get()) o->SetActive(false);
    auto& player = elvarn->AddComponent<engine::TimelinePlayer>();
    engine::ObjectHandle holder = e.CreateObject("Model", elvarn->Handle());
    holder->SetLayer(elvarn->Layer());
    engine::BuildModel(e, model.asset, *holder.Get());
    player.SetAsset(IdleTimeline());
    player.SetTime(1.0);
    player.Evaluate();
  }
  engine::Texture frame;
  capture->Render(frame);
  bench::ProcessCpuCounter cpu(state);
  for (auto _ : state) {
    capture->Render(frame);
    benchmark::DoNotOptimize(frame.rgba.data());
  }
  state.SetLabel(state.range(0) ? "with the model" : "primitive character");
}
BENCHMARK(BM_ArFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
