#pragma once
// Component types of the timeline facility that scene and template files may name.
namespace engine {

class ComponentRegistry;

void RegisterTimelineComponents(ComponentRegistry& registry);

}  // namespace engine
