#pragma once
namespace engine {
class ComponentRegistry;
}

namespace Ravo {
// Makes the photo capture's component types known to scene and template files.
void RegisterCaptureComponents(engine::ComponentRegistry& registry);
}  // namespace Ravo
