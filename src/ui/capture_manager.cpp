/*
 * Takes a photo without the interface and keeps it on disk. CaptureAndSave hides the overlays,
 * waits for the end of the frame, grabs the picture, shows the overlays again, writes the file and
 * only then calls back. HideInterface and ShowInterface work as a pair on the same four fields,
 * two of which the first fills by tag when they are empty.
 */
#include "ui/capture_manager.h"

#include "character/tap_effect_manager.h"
#include "platform/device/device.h"
#include "platform/render/png_writer.h"
#include "platform/render/screen_capture.h"
#include "platform/render/texture.h"
#include "platform/ui/canvas.h"

namespace Ravo::manager {

void CaptureManager::DescribeFields(engine::Fields<CaptureManager>& f) {
  f.Add("canvas", &CaptureManager::canvas)
      .Add("subpopupCanvas", &CaptureManager::subpopupCanvas)
      .Add("transitionCanvas", &CaptureManager::transitionCanvas)
      .Add("tapEffectManager", &CaptureManager::tapEffectManager);
}

std::string CaptureManager::CaptureFilePath() {
  engine::Device* device = engine::Device::Current();
  if (!device || !device->application) return {};
  // The file name constant begins with its own slash, so no separator is added.
  return device->application->PersistentDataPath() + std::string(kCaptureFileName);
}

void CaptureManager::HideInterface() {
  engine::Log::Debug("canvasSetActive");
  if (auto* c = canvas.Get()) c->SetEnabled(false);
  if (auto* c = subpopupCanvas.Get()) c->SetEnabled(false);
  // The result is kept in the field, so ShowInterface can reach the object again without looking
  // up one that is inactive by then. If nothing is found, the next photo searches again.
  if (!transitionCanvas) transitionCanvas = GetEngine().FindWithTag(kTransitionCanvasTag);
  if (auto* o = transitionCanvas.Get()) o->SetActive(false);
  if (!tapEffectManager) {
    if (auto* o = GetEngine().FindWithTag(kTapEffectCanvasTag).Get())
      tapEffectManager = engine::Ref<TapEffectManager>(o->GetComponent<TapEffectManager>());
  }
  if (auto* t = tapEffectManager.Get()) t->StopAllParticle();
}

void CaptureManager::ShowInterface() {
  if (auto* t = tapEffectManager.Get()) t->ShowAllParticles();
  if (auto* c = canvas.Get()) c->SetEnabled(true);
  if (auto* c = subpopupCanvas.Get()) c->SetEnabled(true);
  if (auto* o = transitionCanvas.Get()) o->SetActive(true);
}

std::shared_ptr<engine::Texture> CaptureManager::Capture() {
  return engine::ScreenCapture::Of(GetEngine()).CaptureAtNativeSize();
}

// Written through a temporary file and a rename: a failed write leaves the previous photo whole
// rather than no photo or half of one.
void CaptureManager::Keep(const engine::Texture& picture) {
  const std::string path = CaptureFilePath();
  if (path.empty()) {
    engine::Log::Warning("写真を保存できません: no device, so no persistent data folder");
    return;
  }
  // A failed write is only logged, so the callback still gets the picture.
  std::string error;
  if (!engine::WritePngFile(picture, path, &error)) engine::Log::Error("写真を保存できません: {}", error);
}

engine::Coroutine CaptureManager::CaptureAndSave(CaptureCallback callback) {
  // The manager may be destroyed while the routine waits. After the wait members are reached
  // through `me`, and if the manager is gone the routine ends without a callback.
  engine::Ref<CaptureManager> self(this);
  HideInterface();
  co_await engine::WaitForEndOfFrame{};
  CaptureManager* me = self.Get();
  if (!me) co_return;
  engine::Log::Debug("EndOfFrame");
  std::shared_ptr<engine::Texture> picture = me->Capture();
  engine::Log::Debug("Captured");
  // The interface comes back before the file is written, so it does not depend on whether the
  // write succeeds.
  me->ShowInterface();
  // Written before the callback, because the preview's share button hands out the file's path and
  // not the picture.
  me->Keep(*picture);
  if (callback) callback(picture);
}

}  // namespace Ravo::manager
