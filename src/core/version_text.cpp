/*
 * Writes the version into the Text on the same object once, on the first frame; without a Text or
 * a device the label stays as it was.
 */
#include "core/version_text.h"

#include "platform/device/device.h"
#include "platform/ui/text.h"

namespace Ravo::utility {

void VersionText::OnFirstFrame() {
  auto* label = GetObject().GetComponent<engine::Text>();
  engine::Device* device = engine::Device::Current();
  if (!label || !device) return;
  label->text = "Ver" + device->application->Version();
}

}  // namespace Ravo::utility
