#pragma once
// The placed world is hidden and shown without deactivating it (its timeline and objects keep their
// state): the render layers "ARWorld", "ARVelkin" and "AnotherWorld" leave and rejoin the main
// camera's culling mask together.
namespace Ravo::utility {

void ShowARWorldLayers();
void HideARWorldLayers();
// Whether the main camera draws all three (false without a main camera).
bool ARWorldLayersShown();

}  // namespace Ravo::utility
