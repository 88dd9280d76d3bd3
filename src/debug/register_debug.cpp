#include "debug/register_debug.h"

#include "platform/content/component_registry.h"

namespace Ravo {
void RegisterDebugComponents(engine::ComponentRegistry& registry) {
  (void)registry;
}
}  // namespace Ravo
