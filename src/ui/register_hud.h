#pragma once
namespace engine {
class ComponentRegistry;
}

namespace Ravo {
// Makes this area's component types known to scene and template files.
void RegisterHudComponents(engine::ComponentRegistry& registry);
}  // namespace Ravo
