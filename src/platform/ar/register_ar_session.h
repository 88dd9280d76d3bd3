#pragma once
namespace engine {
class ComponentRegistry;
}

namespace engine::ar {
// The AR session rig's component types (ArSession, ArCamera). Anchors are made at run time only.
void RegisterArSessionComponents(ComponentRegistry& registry);
}  // namespace engine::ar
