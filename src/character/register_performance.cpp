#include "character/register_performance.h"

#include "platform/content/component_registry.h"

namespace Ravo {
void RegisterPerformanceComponents(engine::ComponentRegistry& registry) {
  (void)registry;
}
}  // namespace Ravo

namespace Ravo {
void RegisterPerformanceHooks(engine::HookTable& hooks) { (void)hooks; }
}  // namespace Ravo
