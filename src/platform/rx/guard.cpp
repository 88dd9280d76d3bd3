/*
 * Logs a caught error first, then hands it to the listeners in UnhandledErrors.
 */
#include "platform/rx/guard.h"

#include "platform/log/log.h"
#include "platform/rx/unhandled.h"

namespace engine {

void ReportUnhandled(std::string_view where, std::string_view what) {
  Log::Error("{}: {}", where, what);
  UnhandledErrors::Notify(where, what);
}

}  // namespace engine
