/*
 * Registers the core component classes with one call per type; a new core component has to be
 * added to this list. CrashRecorder is absent because it is no component: it lives in the engine's
 * services, and CrashReporter starts it. MessageManager is registered here although its header is
 * in the character folder.
 */
#include "core/register_core.h"

#include "character/message_manager.h"
#include "core/crash_reporter.h"
#include "core/platform_checker.h"
#include "core/save_data_manager.h"
#include "core/sorvia_initializer.h"
#include "core/sorvia_state_manager.h"
#include "core/title_manager.h"
#include "core/transition_manager.h"
#include "core/version_text.h"
#include "platform/content/component_registry.h"

namespace Ravo {

void RegisterCoreComponents(engine::ComponentRegistry& registry) {
  registry.Register<manager::MessageManager>();
  registry.Register<manager::SaveDataManager>();
  registry.Register<manager::SorviaStateManager>();
  registry.Register<manager::PlatformChecker>();
  registry.Register<manager::TransitionManager>();
  registry.Register<manager::TitleManager>();
  registry.Register<utility::SorviaInitializer>();
  registry.Register<utility::VersionText>();
  registry.Register<utility::CrashReporter>();
}

}  // namespace Ravo
