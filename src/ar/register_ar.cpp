/*
 * Makes the AR component types known to the component registry in one call.
 */
#include "ar/register_ar.h"

#include "ar/ar_common_util.h"
#include "ar/ar_core_manager.h"
#include "ar/ar_kit_manager.h"
#include "ar/ar_object_manager.h"
#include "ar/camera_info_manager.h"
#include "ar/environment_texture_manager.h"
#include "ar/object_anchor_manager.h"
#include "ar/pinch_manager.h"
#include "ar/sorvia_point_cloud_manager.h"
#include "platform/content/component_registry.h"

namespace Ravo {

// There is no platform test here: ARCoreManager and ARKitManager are both registered on any
// device, so the choice between them is not made by this function. The helpers they look up
// through Slot(), such as ARCommonUtil and ObjectAnchorManager, are registered alongside.
void RegisterArComponents(engine::ComponentRegistry& registry) {
  registry.Register<manager::ARCoreManager>();
  registry.Register<manager::ARKitManager>();
  registry.Register<manager::ARCommonUtil>();
  registry.Register<manager::SorviaPointCloudManager>();
  registry.Register<manager::EnvironmentTextureManager>();
  registry.Register<manager::CameraInfoManager>();
  registry.Register<manager::PinchManager>();
  registry.Register<manager::ObjectAnchorManager>();
  registry.Register<manager::ARObjectManager>();
}

}  // namespace Ravo
