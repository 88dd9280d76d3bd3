/*
 * Runs a dialog's life through one scale tween: Show grows the panel, Hide shrinks it, and each
 * kills the tween before it. The open and close callbacks run when their tween completes, and
 * destruction, if asked for, follows the close callback. closing_ is the shared guard: Hide sets
 * it, AnimateOpen clears it, and CloseByUser checks it so that the button and the back key can't
 * both start a close.
 */
#include "ui/popup_base.h"

#include <glm/vec3.hpp>

#include "audio/audio_manager.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"
#include "ui/button_utility.h"

namespace Ravo::popup {
namespace {

bool RunsOnAndroid() {
  engine::Device* device = engine::Device::Current();
  return device && device->application->Platform() == engine::RuntimePlatform::Android;
}

// The tween reads its start from the rect's current scale, so a close at half size shrinks from
// there. Both lambdas check the reference because the rect may go away before the tween does.
engine::Tween ScaleTo(engine::UiRect& rect, glm::vec3 to, double duration) {
  engine::Ref<engine::UiRect> target(rect);
  return engine::Tweens::To<glm::vec3>([target] { return target ? target->Scale() : glm::vec3(0); },
                                       [target](const glm::vec3& s) {
                                         if (target) target->SetScale(s);
                                       },
                                       to, duration)
      .SetEase(engine::Ease::Linear)
      .SetLink(rect.GetObjectHandle());
}

}  // namespace

void PopupBase::DescribeFields(engine::Fields<PopupBase>& f) {
  DescribePopupBaseFields(f);
}

engine::UiRect* PopupBase::GetContentsRect() const {
  return contentsRect.Get();
}

void PopupBase::OnFirstFrame() {
  Require(popup, "popup").SetScale({0, 0, 0});
  if (engine::Image* dimmer = outArea.Get()) dimmer->color = {0, 0, 0, 0};
  engine::Button& close = Require(closeButton, "closeButton");
  Own(close.OnClick().First().Subscribe([this](engine::Unit) { CloseByUser(); }));
  utility::ButtonUtility::SetButtonAnimation(&close, 0.1f, 0.1f);
  // Every open popup hears the back key, not only the topmost: one press closes them all.
  Own(GetEngine().EveryUpdate().Subscribe([this](long long) {
    // The update stream belongs to the engine and not to this component, so a disabled popup has
    // to be filtered out here.
    if (!IsActiveAndEnabled() || !GetEngine().GetInput().GetKeyDown(engine::Key::Escape)) return;
    if (RunsOnAndroid()) CloseByUser();
  }));
}

void PopupBase::CloseByUser() {
  // Hide has the same guard, but without this one a second request would still play the cancel
  // sound.
  if (closing_) return;
  Hide(closeActionDestroy);
  if (auto* audio = manager::AudioManager::Slot()) audio->PlaySE(manager::SE::SE_CANCEL);
}

void PopupBase::Show(bool outAreaVisible) {
  engine::Ref<PopupBase> self(this);
  AnimateOpen([self, outAreaVisible] {
    if (!self) return;
    self->ShowOutArea(outAreaVisible);
    if (self->OnOpenPopupCompleteCallback) self->OnOpenPopupCompleteCallback();
    engine::Log::Debug("open");
  });
}

void PopupBase::AnimateOpen(std::function<void()> opened) {
  // Showing again during a close cancels that close: its tween is killed below, so its callback
  // and the destruction do not happen.
  closing_ = false;
  engine::UiRect& panel = Require(popup, "popup");
  panel.SetScale({0, 0, 0});
  scaleTween_.Kill();
  scaleTween_ = ScaleTo(panel, {1, 1, 1}, animDuration).OnComplete(std::move(opened));
}

void PopupBase::ShowOutArea(bool outAreaVisible) {
  if (engine::Image* dimmer = outArea.Get(); dimmer && outAreaVisible) dimmer->color = {0, 0, 0, 0.5f};
}

void PopupBase::Hide(bool destroy) {
  if (closing_) return;
  closing_ = true;
  // A close during the opening takes over from it; the open action then never runs.
  scaleTween_.Kill();
  engine::Ref<PopupBase> self(this);
  scaleTween_ = ScaleTo(Require(popup, "popup"), {0, 0, 0}, animDuration).OnComplete([self, destroy] {
    if (!self) return;
    if (self->OnClosePopupCompleteCallback) self->OnClosePopupCompleteCallback();
    engine::Log::Debug("close");
    // Destroyed last, so the close callback still finds the popup alive.
    if (destroy) self->GetEngine().Destroy(self->GetObjectHandle());
  });
}

}  // namespace Ravo::popup
