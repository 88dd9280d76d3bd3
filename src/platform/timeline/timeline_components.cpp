/*
 * Makes TimelinePlayer known to the component registry, so content files can name it.
 */
#include "platform/timeline/timeline_components.h"

#include "platform/content/component_registry.h"
#include "platform/timeline/timeline_player.h"

namespace engine {

void RegisterTimelineComponents(ComponentRegistry& registry) {
  registry.Register<TimelinePlayer>();
}

}  // namespace engine
