#pragma once
#include <vector>

#include "platform/content/timeline_stage_check.h"

namespace engine {
class ComponentRegistry;
class HookTable;
}  // namespace engine

namespace Ravo {
// Makes this area's component types known to scene and template files: the director, the timeline
// effects, the voice and lip sync, the listener, the dissolve and the character's materials.
void RegisterPerformanceComponents(engine::ComponentRegistry& registry);
// The operations timeline event clips may call. Their names are a contract with content/TIMELINE/.
void RegisterPerformanceHooks(engine::HookTable& hooks);
// Where the timelines play, for the content check: the director's player, with every timeline the
// app loads onto it by name and the operation by which a timeline loads the next.
std::vector<engine::TimelineStage> PerformanceTimelineStages();
}  // namespace Ravo
