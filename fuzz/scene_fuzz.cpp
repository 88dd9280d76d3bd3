// Scenes and templates: the input is built as a scene, and instantiated as a template, by the
// content library with every component type of the app registered; the shipped templates stay
// reachable, since the fuzz folder's templates/ lists only the input.
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "platform/content/component_registry.h"
#include "platform/content/content_library.h"
#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/resources/resource_asset_source.h"
#include "platform/resources/resources.h"
#include "sim/host/app_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine::ComponentRegistry* registry = [] {
    engine::Log::ClearSinks();
    auto* r = new engine::ComponentRegistry();
    sim::RegisterAllComponents(*r);
    return r;
  }();
  fuzz::WriteInput("scenes/Fuzz.json", data, size);
  fuzz::WriteInput("templates/Fuzz.json", data, size);
  engine::Resources resources(fuzz::Scratch());
  std::unique_ptr<engine::ContentLibrary> library;
  engine::ResourceAssetSource assets(resources, [&library](const std::string& name) {
    return library && library->TemplateExists(name);
  });
  library = std::make_unique<engine::ContentLibrary>(fuzz::Scratch(), *registry, &assets);
  engine::Engine engine;
  engine.BeginCreationBatch();  // builds objects without running any component's steps
  std::string error;
  library->Build("Fuzz", engine, &error);
  library->Instantiate("Fuzz", engine, {}, nullptr, nullptr, &error);
  (void)library->TakeProblems();
  return 0;
}
