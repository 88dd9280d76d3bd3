/*
 * Adds the rig's two component types to the caller's registry; a further type needs its own line
 * here.
 */
#include "platform/ar/register_ar_session.h"

#include "platform/ar/ar_camera.h"
#include "platform/ar/ar_session.h"
#include "platform/content/component_registry.h"

namespace engine::ar {

void RegisterArSessionComponents(ComponentRegistry& registry) {
  registry.Register<ArSession>();
  registry.Register<ArCamera>();
}

}  // namespace engine::ar
