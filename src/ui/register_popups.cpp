/*
 * Registers the plain popup base as a component of its own, along with the contacts popup and the
 * button helper.
 */
#include "ui/register_popups.h"

#include "platform/content/component_registry.h"
#include "ui/button_utility.h"
#include "ui/contacts_popup.h"
#include "ui/popup_base.h"

namespace Ravo {
void RegisterPopupComponents(engine::ComponentRegistry& registry) {
  registry.Register<popup::PopupBase>();
  registry.Register<popup::ContactsPopup>();
  registry.Register<utility::ButtonUtility>();
}
}  // namespace Ravo
