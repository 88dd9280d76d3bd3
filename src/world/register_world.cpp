/*
 * Adds the world's component types, along with two from the character headers, to the registry the
 * caller passes in, with one Register call per type; a further type joins this group by getting
 * its own line here.
 */
#include "world/register_world.h"

#include "character/elvarn_controller.h"
#include "character/tap_effect_manager.h"
#include "platform/content/component_registry.h"
#include "world/bg_collider_manager.h"
#include "world/bg_manager.h"
#include "world/portal_manager.h"
#include "world/post_process_manager.h"
#include "world/vantri_light_baker.h"

namespace Ravo {

void RegisterWorldComponents(engine::ComponentRegistry& registry) {
  registry.Register<elvarn::ElvarnController>();
  registry.Register<manager::TapEffectManager>();
  registry.Register<BgManager>();
  registry.Register<manager::PortalManager>();
  registry.Register<manager::BgColliderManager>();
  registry.Register<manager::PostProcessManager>();
  registry.Register<utility::VantriLightBaker>();
}

}  // namespace Ravo
