// Parsing and instantiating a scene of 300 objects and 600 components.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/content/component_registry.h"
#include "platform/content/content_library.h"
#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/physics/physics_components.h"
#include "platform/render/render_components.h"
#include "platform/ui/register_ui.h"

namespace {

std::string BigScene() {
  std::string s = "{\"objects\": [";
  for (int i = 0; i < 300; ++i) {
    // JSON allows no trailing comma, so the separator goes before each object except the first.
    s += i ? "," : "";
    s += "{\"name\": \"Object" + std::to_string(i) + "\", \"position\": [1, 2, 3], \"rotation\": [0, 90, 0],"
         " \"components\": [{\"type\": \"BoxCollider\", \"isTrigger\": false},"
         " {\"type\": \"MeshRenderer\"}]}";
  }
  return s + "]}";
}

void BM_Parse300ObjectsAnd600Components(benchmark::State& state) {
  // With the sinks removed, log lines written during a build cost no output in the timed part.
  engine::Log::ClearSinks();
  const auto root = std::filesystem::temp_directory_path() / "velkin-content-bench";
  std::filesystem::create_directories(root / "scenes");
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // library reads it.
  std::ofstream(root / "scenes" / "Big.json") << BigScene();
  engine::ComponentRegistry registry;
  engine::RegisterPhysicsComponents(registry);
  engine::RegisterRenderComponents(registry);
  engine::RegisterUiComponents(registry);
  std::unique_ptr<engine::Engine> e;
  std::unique_ptr<engine::ContentLibrary> library;
  for (auto _ : state) {
    state.PauseTiming();
    // The previous round's library and engine are torn down while the clock is stopped, the
    // library first, so only the new scene's build is measured.
    library.reset();
    e.reset();
    e = std::make_unique<engine::Engine>();
    // A new library each time: the file is parsed again, as on a scene load.
    library = std::make_unique<engine::ContentLibrary>(root, registry, nullptr);
    state.ResumeTiming();
    std::string error;
    // The batch encloses the whole build, and closing it is timed too, so work done at its end
    // counts towards the result.
    e->BeginCreationBatch();
    library->Build("Big", *e, &error);
    e->EndCreationBatch();
    benchmark::DoNotOptimize(e->ObjectCount());
  }
  library.reset();
  e.reset();
}
BENCHMARK(BM_Parse300ObjectsAnd600Components)->Unit(benchmark::kMillisecond);

}  // namespace
