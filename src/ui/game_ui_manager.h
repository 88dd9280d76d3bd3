// STUB: owned by X2; replaced when merged.
#pragma once
#include <memory>

#include "core/singleton_behaviour.h"
#include "platform/content/field_codecs.h"
#include "platform/render/texture.h"
#include "platform/ui/button.h"
#include "ui/error_popup.h"

namespace Ravo::manager {

class GameUIManager : public SingletonBehaviour<GameUIManager> {
 public:
  engine::Ref<engine::Button> CaptureButton;
  engine::TemplateRef ErrorPopupPrefab;
  engine::TemplateRef CapturePreviewPopupPrefab;

  popup::ErrorPopup* CreateErrorPopup() { return nullptr; }
  // Not a stub: the photo flow's part of the HUD, defined in ui/game_ui_manager_capture.cpp.
  void HandleMediaSaveCallback(std::shared_ptr<engine::Texture> texture);
};

}  // namespace Ravo::manager
