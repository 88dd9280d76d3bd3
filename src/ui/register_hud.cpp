/*
 * Registers the HUD manager, the hint bar, the loading message and four concrete popups with the
 * given registry. PopupBase and ButtonUtility aren't among them; RegisterPopupComponents adds
 * those.
 */
#include "ui/register_hud.h"

#include "platform/content/component_registry.h"
#include "ui/error_popup.h"
#include "ui/game_ui_manager.h"
#include "ui/how_to_play_popup.h"
#include "ui/loading_message.h"
#include "ui/setting_popup.h"
#include "ui/simple_message_popup.h"
#include "ui/sub_popup.h"

namespace Ravo {
void RegisterHudComponents(engine::ComponentRegistry& registry) {
  registry.Register<manager::GameUIManager>();
  registry.Register<SubPopup>();
  registry.Register<popup::LoadingMessage>();
  registry.Register<popup::ErrorPopup>();
  registry.Register<popup::SimpleMessagePopup>();
  registry.Register<popup::HowToPlayPopup>();
  registry.Register<popup::SettingPopup>();
}
}  // namespace Ravo
