/*
 * Adds the sound source and listener types to the caller's registry, which is borrowed and not
 * kept here.
 */
#include "platform/audio/audio_components.h"

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/content/component_registry.h"

namespace engine {

void RegisterAudioComponents(ComponentRegistry& registry) {
  registry.Register<AudioSource>();
  registry.Register<AudioListener>();
}

}  // namespace engine
