/*
 * Enters the debug component types in the registry handed in by the caller; a new debug component
 * needs its own line here.
 */
#include "debug/register_debug.h"

#include "debug/debug_placeholders.h"
#include "debug/debug_ui_manager.h"
#include "platform/content/component_registry.h"

namespace Ravo {
void RegisterDebugComponents(engine::ComponentRegistry& registry) {
  registry.Register<debug::DebugUIManager>();
  registry.Register<debug::SaveDataDebugger>();
  registry.Register<debug::TitleDebugUI>();
  registry.Register<debug::ARDebugUI>();
  registry.Register<debug::DebugObject>();
}
}  // namespace Ravo
