/*
 * Fills the timeline hook table with the app's performance operations.
 */
#include "sim/host/hooks_setup.h"

#include "character/register_performance.h"
#include "platform/timeline/hook_table.h"

namespace sim {

void RegisterAllHooks(engine::HookTable& hooks) { Ravo::RegisterPerformanceHooks(hooks); }

}  // namespace sim
