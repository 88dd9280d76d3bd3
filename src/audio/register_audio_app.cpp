#include "audio/register_audio_app.h"

#include "platform/content/component_registry.h"

namespace Ravo {
void RegisterAudioAppComponents(engine::ComponentRegistry& registry) {
  (void)registry;
}
}  // namespace Ravo
