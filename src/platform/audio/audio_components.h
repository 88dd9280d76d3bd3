#pragma once
// The audio component types that scene and template files may name.
namespace engine {

class ComponentRegistry;

// AudioSource (fields clip, volume, loop, playOnAwake, spatialBlend) and AudioListener.
void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace engine
