/*
 * Makes the canvas UI's component types known to a ComponentRegistry, with one Register call per
 * type. The types are passed as template arguments, so a new component needs its header included
 * and its own call here before this function registers it.
 */
#include "platform/ui/register_ui.h"

#include "platform/content/component_registry.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_rect.h"

namespace engine {

void RegisterUiComponents(ComponentRegistry& registry) {
  registry.Register<Canvas>();
  registry.Register<UiRect>();
  registry.Register<Image>();
  registry.Register<RawImage>();
  registry.Register<Text>();
  registry.Register<Button>();
  registry.Register<Slider>();
  registry.Register<Toggle>();
  registry.Register<Dropdown>();
  registry.Register<PointerEvents>();
}

}  // namespace engine
