#pragma once
// The UI component types that scene and template files may name.
namespace engine {

class ComponentRegistry;

void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace engine
