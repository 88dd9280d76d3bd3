#include "character/register_performance.h"

#include "platform/content/component_registry.h"

namespace Ravo {
void RegisterPerformanceComponents(engine::ComponentRegistry& registry) {
  (void)registry;
}
}  // namespace Ravo
