#include "ar/register_ar.h"

#include "platform/content/component_registry.h"

namespace Ravo {
void RegisterArComponents(engine::ComponentRegistry& registry) {
  (void)registry;
}
}  // namespace Ravo
