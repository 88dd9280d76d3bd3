/*
 * Registers the capture manager and the preview popup with the registry it is given, one call per
 * component type.
 */
#include "ui/register_capture.h"

#include "platform/content/component_registry.h"
#include "ui/capture_manager.h"
#include "ui/capture_preview_popup.h"

namespace Ravo {
void RegisterCaptureComponents(engine::ComponentRegistry& registry) {
  registry.Register<manager::CaptureManager>();
  registry.Register<popup::CapturePreviewPopup>();
}
}  // namespace Ravo
