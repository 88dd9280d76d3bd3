/*
 * Opens a panel by growing it evenly from nothing to full size, then in one completion step dims
 * the surroundings if asked, shows the page and tells the opener.
 */
#include "ui/how_to_play_popup.h"

#include <glm/vec3.hpp>

#include "platform/log/log.h"
#include "platform/tween/tween.h"

namespace Ravo::popup {

void HowToPlayPopup::OnFirstFrame() {
  PopupBase::OnFirstFrame();
  // Runs after the opener's Show (same frame as the creation): the page waits for the open to end.
  if (engine::Object* page = scrollView.Get()) page->SetActive(false);
}

void HowToPlayPopup::Show(bool outAreaVisible) {
  engine::UiRect& panel = Require(popup, "popup");
  // Zeroed before the tween reads its start; halfway through animDuration the scale is 0.5.
  panel.SetScale(glm::vec3(0));
  engine::Ref<engine::UiRect> rect = popup;
  engine::Ref<HowToPlayPopup> self(this);
  engine::Tweens::To<glm::vec3>([rect] { return rect ? rect->Scale() : glm::vec3(0); },
                                [rect](const glm::vec3& s) {
                                  if (rect) rect->SetScale(s);
                                },
                                glm::vec3(1), animDuration)
      .SetEase(engine::Ease::Linear)
      .SetLink(GetObjectHandle())
      .OnComplete([self, outAreaVisible] {
        if (!self) return;
        if (engine::Image* dimmer = self->outArea.Get(); dimmer && outAreaVisible)
          dimmer->color = {0, 0, 0, 0.5f};
        if (engine::Object* page = self->scrollView.Get()) page->SetActive(true);
        // Called through a local copy, so a callback that replaces or clears the member does not
        // destroy itself while running.
        if (auto open = self->OnOpenPopupCompleteCallback) open();
        engine::Log::Debug("open");
      });
}

}  // namespace Ravo::popup
