#pragma once
namespace engine {

class ComponentRegistry;

// Camera, MeshRenderer, SkinnedMeshRenderer, ParticleSystem, ReflectionProbe, PostProcessVolume and
// BlurEffect, with their fields.
void RegisterRenderComponents(ComponentRegistry& registry);

}  // namespace engine
