// The character's performance: a frame of the placed world in the idle state (the director with
// its state watch and whisper check, the timeline chain of idle variations with their voice cues,
// the effects and the lip sync), one hook dispatch onto the director, and loading a timeline
// (release, read, parse, bind). Built like the app's start-up but without the AR service and the
// audio output, so that the frame is the performance's own; the log is off, as the app switches it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "character/register_performance.h"
#include "character/sorvia_time_line_manager.h"
#include "core/sorvia_state_manager.h"
#include "platform/content/component_registry.h"
#include "platform/content/content_library.h"
#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/resources/resource_asset_source.h"
#include "platform/resources/resources.h"
#include "platform/storage/key_value_store.h"
#include "platform/timeline/timeline_asset.h"
#include "platform/timeline/timeline_binding.h"
#include "platform/timeline/timeline_loader.h"
#include "platform/timeline/timeline_player.h"
#include "platform/timeline/timeline_system.h"
#include "sim/host/app_host.h"
#include "ui/sub_popup.h"

namespace {

namespace fs = std::filesystem;
using Ravo::manager::SORVIA_STATE;
using Ravo::manager::SorviaStateManager;
using Ravo::manager::SorviaTimeLineManager;

constexpr const char* kScene = R"({ "objects": [
  { "name": "Managers", "components": [
      { "type": "SaveDataManager" }, { "type": "SorviaStateManager" }, { "type": "DissolveManager" } ] },
  { "name": "AR Camera", "tag": "MainCamera", "position": [0, 1.2, -1.5], "components": [ { "type": "Camera" } ] },
  { "name": "Listener", "components": [ { "type": "AudioListener" }, { "type": "ListenerMove" } ] },
  { "name": "World", "children": [
      { "template": "ElvarnCharacter", "components": [
          { "type": "SorviaTimeLineManager", "chairRenderer": "World/chair", "tableObject": "World/table" } ] },
      { "name": "chair", "components": [ { "type": "MeshRenderer", "materials": [ { "shader": "Velkin/Dissolve" } ] } ] },
      { "name": "table", "components": [ { "type": "MeshRenderer", "materials": [ { "shader": "Velkin/Dissolve" } ] } ] } ] }
] })";

// The real content and a plane-mode scene holding the placed world, in a folder of its own.
struct Stage {
  fs::path root;
  std::unique_ptr<engine::Engine> engine;
  engine::ComponentRegistry registry;
  std::unique_ptr<engine::Resources> resources;
  std::unique_ptr<engine::ResourceAssetSource> assets;
  std::unique_ptr<engine::ContentLibrary> content;
  std::unique_ptr<engine::KeyValueStore> store;

  Stage() {
    engine::Log::ClearSinks();
    engine::Log::SetEnabled(false);
    std::random_device rd;
    root = fs::temp_directory_path() / ("velkin-bench-" + std::to_string(rd()));
    fs::create_directories(root);
    fs::copy(VELKIN_TEST_CONTENT, root / "content", fs::copy_options::recursive);
    fs::create_directories(root / "content" / "scenes");
    std::ofstream(root / "content" / "scenes" / "AR.json") << kScene;

    engine = std::make_unique<engine::Engine>();
    sim::RegisterAllComponents(registry);
    resources = std::make_unique<engine::Resources>(root / "content");
    assets = std::make_unique<engine::ResourceAssetSource>(*resources, [this](const std::string& n) {
      return content && content->TemplateExists(n);
    });
    content = std::make_unique<engine::ContentLibrary>(root / "content", registry, assets.get());
    store = engine::KeyValueStore::Open(root / "data" / "store.db");
    engine->Services().Set<engine::Resources>(resources.get());
    engine->Services().Set<engine::KeyValueStore>(store.get());
    engine->SetSceneSource(content.get());
    engine->SetTemplateSource(content.get());
    auto& timelines = engine::TimelineSystem::Of(*engine);
    timelines.SetLoader([r = resources.get()](const std::string& path) { return engine::LoadTimelineAsset(*r, path); });
    Ravo::RegisterPerformanceHooks(timelines.Hooks());
    if (!engine->LoadScene("AR")) throw std::runtime_error("the bench scene does not load");
    engine->CreateObject("UI")->AddComponent<SubPopup>();
    engine->Step();
  }
  ~Stage() {
    engine.reset();
    engine::Log::SetEnabled(true);
    store.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  SorviaTimeLineManager& Director() { return *SorviaTimeLineManager::Slot(); }
};

void BM_IdleStateFrame(benchmark::State& state) {
  Stage stage;
  SorviaStateManager::Slot()->ChangeState(SORVIA_STATE::VELKIN_MOTION_SELECT);
  stage.Director().PlayNextPlayableAssets("Idle");
  for (int i = 0; i < 300; ++i) stage.engine->Step();  // well into the chain of variations
  for (auto _ : state) stage.engine->Step();
  state.SetLabel(stage.Director().director->Asset() ? stage.Director().director->Asset()->Name() : "none");
}
BENCHMARK(BM_IdleStateFrame);

void BM_HookDispatch(benchmark::State& state) {
  Stage stage;
  std::vector<engine::ContentProblem> problems;
  auto asset = engine::TimelineAsset::Parse(
      R"({ "duration": 1, "events": [ { "time": 0, "component": "SorviaTimeLineManager",
           "operation": "SetElvarnWhisperCheckFlg", "argument": "true" } ] })",
      "bench.json", problems);
  auto binding = engine::TimelineBinding::Bind(asset, engine::TimelineSystem::Of(*stage.engine).SharedHooks(), nullptr);
  engine::Object& player = stage.Director().GetObject();
  for (auto _ : state)
    benchmark::DoNotOptimize(engine::Dispatch(player, asset->Events()[0], binding->Events()[0]));
}
BENCHMARK(BM_HookDispatch);

void BM_LoadTimeline(benchmark::State& state) {
  Stage stage;
  const char* names[] = {"Magic", "Leave"};
  int i = 0;
  for (auto _ : state) stage.Director().LoadTimeline(names[i++ & 1], true);
}
BENCHMARK(BM_LoadTimeline)->Unit(benchmark::kMicrosecond);

}  // namespace
