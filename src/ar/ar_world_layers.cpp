/*
 * Switches the three world layers in the main camera's culling mask as one group and derives from
 * that mask which layers a ray may hit.
 */
#include "ar/ar_world_layers.h"

#include "platform/object/layers.h"
#include "platform/render/camera.h"

namespace Ravo::utility {
namespace {
constexpr engine::LayerMask kWorldLayers = engine::MaskOf(engine::kLayerARWorld) |
                                           engine::MaskOf(engine::kLayerARVelkin) |
                                           engine::MaskOf(engine::kLayerAnotherWorld);
}

void ShowARWorldLayers() {
  if (engine::Camera* camera = engine::Camera::Main()) camera->ShowLayers(kWorldLayers);
}

void HideARWorldLayers() {
  if (engine::Camera* camera = engine::Camera::Main()) camera->HideLayers(kWorldLayers);
}

engine::LayerMask WithoutHiddenWorld(engine::LayerMask mask) {
  engine::Camera* camera = engine::Camera::Main();
  if (!camera) return mask;
  // Only world layers the camera leaves out are removed. With ARWorld hidden, a mask of ARWorld
  // plus another layer becomes that other layer alone.
  return mask & ~(kWorldLayers & ~camera->cullingMask);
}

bool ARWorldLayersShown() {
  engine::Camera* camera = engine::Camera::Main();
  return camera && (camera->cullingMask & kWorldLayers) == kWorldLayers;
}

}  // namespace Ravo::utility
