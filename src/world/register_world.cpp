#include "world/register_world.h"

#include "platform/content/component_registry.h"

namespace Ravo {
void RegisterWorldComponents(engine::ComponentRegistry& registry) {
  (void)registry;
}
}  // namespace Ravo
