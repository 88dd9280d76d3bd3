#include "core/register_core.h"

#include "character/message_manager.h"
#include "core/save_data_manager.h"
#include "core/sorvia_state_manager.h"
#include "platform/content/component_registry.h"

namespace Ravo {

void RegisterCoreComponents(engine::ComponentRegistry& registry) {
  registry.Register<manager::MessageManager>();
  registry.Register<manager::SaveDataManager>();
  registry.Register<manager::SorviaStateManager>();
}

}  // namespace Ravo
