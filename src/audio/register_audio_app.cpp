/*
 * Makes the audio manager and the volume manager known to the component registry it is given.
 */
#include "audio/register_audio_app.h"

#include "audio/audio_manager.h"
#include "audio/volume_manager.h"
#include "platform/content/component_registry.h"

namespace Ravo {
void RegisterAudioAppComponents(engine::ComponentRegistry& registry) {
  registry.Register<manager::AudioManager>();
  registry.Register<VolumeManager>();
}
}  // namespace Ravo
