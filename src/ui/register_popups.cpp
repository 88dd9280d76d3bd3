#include "ui/register_popups.h"

#include "platform/content/component_registry.h"

namespace Ravo {
void RegisterPopupComponents(engine::ComponentRegistry& registry) {
  (void)registry;
}
}  // namespace Ravo
