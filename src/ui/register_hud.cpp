#include "ui/register_hud.h"

#include "platform/content/component_registry.h"

namespace Ravo {
void RegisterHudComponents(engine::ComponentRegistry& registry) {
  (void)registry;
}
}  // namespace Ravo
