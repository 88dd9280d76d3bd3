#pragma once
// The placed world is hidden and shown without deactivating it (its timeline and objects keep their
// state): the render layers "ARWorld", "ARVelkin" and "AnotherWorld" leave and rejoin the main
// camera's culling mask together. While hidden, its colliders stay in the physics world, so every ray
// the user aims (placement check, touches on the character) masks them out with WithoutHiddenWorld.
#include "platform/object/layers.h"

namespace Ravo::utility {

void ShowARWorldLayers();
void HideARWorldLayers();
// Whether the main camera draws all three (false without a main camera).
bool ARWorldLayersShown();
// `mask` without the world's layers while the main camera does not draw them: what the user cannot
// see cannot be touched.
engine::LayerMask WithoutHiddenWorld(engine::LayerMask mask);

}  // namespace Ravo::utility
