/*
 * Switches the log off at creation, unless disableLog is false or an installed LogSwitchOverride
 * has keepLogOn set.
 */
#include "core/sorvia_initializer.h"

#include "platform/log/log.h"
#include "platform/loop/engine.h"

namespace Ravo::utility {

void SorviaInitializer::OnCreate() {
  if (!disableLog) return;
  if (const auto* o = GetEngine().Services().Get<LogSwitchOverride>(); o && o->keepLogOn) return;
  engine::Log::SetEnabled(false);
}

}  // namespace Ravo::utility
