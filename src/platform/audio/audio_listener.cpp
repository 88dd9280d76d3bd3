#include "platform/audio/audio_listener.h"

#include "platform/log/log.h"

namespace engine {
namespace {
// Every engine disables its components before it goes, so this returns to 0 between engines.
int g_active = 0;
}  // namespace

int AudioListener::ActiveCount() {
  return g_active;
}

void AudioListener::OnEnable() {
  if (++g_active > 1)
    Log::Warning("{} audio listeners are active ('{}' is the latest); a scene should have one", g_active,
                 GetObject().Path());
}

void AudioListener::OnDisable() {
  --g_active;
}

}  // namespace engine
