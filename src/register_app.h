#pragma once
namespace engine {
class ComponentRegistry;
}

namespace Ravo {
// Every component type of the app, for scene and template files.
void RegisterAppComponents(engine::ComponentRegistry& registry);
}  // namespace Ravo
