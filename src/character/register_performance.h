#pragma once
namespace engine {
class ComponentRegistry;
class HookTable;
}  // namespace engine

namespace Ravo {
// Makes this area's component types known to scene and template files: the director, the timeline
// effects, the voice and lip sync, the listener, the dissolve and the character's materials.
void RegisterPerformanceComponents(engine::ComponentRegistry& registry);
// The operations timeline event clips may call. Their names are a contract with content/TIMELINE/.
void RegisterPerformanceHooks(engine::HookTable& hooks);
}  // namespace Ravo
