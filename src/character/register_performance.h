#pragma once
namespace engine {
class ComponentRegistry;
class HookTable;
}  // namespace engine

namespace Ravo {
// Makes this area's component types known to scene and template files.
void RegisterPerformanceComponents(engine::ComponentRegistry& registry);
// Every operation the timelines call, by name.
void RegisterPerformanceHooks(engine::HookTable& hooks);
}  // namespace Ravo
