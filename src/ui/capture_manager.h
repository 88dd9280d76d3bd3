#pragma once
// Photos of the AR scene without any UI on them. CaptureAndSave is a routine in two steps of one
// frame, run on the caller's object (the HUD): it switches the HUD, the hint bar, the transition
// overlay and the tap bursts off, and after the frame grabs the picture, switches them back on,
// keeps a PNG copy at <persistent data folder>/image.png and hands the picture to the callback.
#include <functional>
#include <memory>
#include <string>

#include "core/singleton_behaviour.h"
#include "platform/content/fields.h"
#include "platform/loop/coroutine.h"

namespace engine {
class Canvas;
struct Texture;
}  // namespace engine

namespace Ravo::manager {

class TapEffectManager;

class CaptureManager : public SingletonBehaviour<CaptureManager> {
 public:
  static constexpr std::string_view kTransitionCanvasTag = "TransitionCanvas";
  static constexpr std::string_view kTapEffectCanvasTag = "TapEffectCanvas";
  static constexpr std::string_view kCaptureFileName = "/image.png";

  using CaptureCallback = std::function<void(std::shared_ptr<engine::Texture>)>;

  engine::Ref<engine::Canvas> canvas;              // the HUD's
  engine::Ref<engine::Canvas> subpopupCanvas;      // the hint bar's
  engine::ObjectHandle transitionCanvas;           // found by tag on first use when not set
  engine::Ref<TapEffectManager> tapEffectManager;  // likewise

  // The caller starts it: owner.StartCoroutine(capture.CaptureAndSave(callback)).
  engine::Coroutine CaptureAndSave(CaptureCallback callback);
  // The screen as it is drawn now, at the panel's full native size in pixels (the live view of an AR
  // scene is rendered smaller), opaque.
  std::shared_ptr<engine::Texture> Capture();

  // <persistent data folder>/image.png, the latest photo; empty without a device.
  static std::string CaptureFilePath();

  static void DescribeFields(engine::Fields<CaptureManager>& f);

 private:
  void HideInterface();
  void ShowInterface();
  void Keep(const engine::Texture& picture);
};

}  // namespace Ravo::manager
