#pragma once
// Pieces of the AR session controller's start that both back-ends share: the mode dispatch, the
// wake-up tap watch and the error popups of a failed start-up check.
#include <functional>

namespace engine {
class Component;
}
namespace Ravo::popup {
class ErrorPopup;
}

namespace Ravo::utility {

// Every frame in VELKIN_SUMMON with at least one touch on the screen (any phase), or with none and
// the primary mouse button just pressed: ARCommonUtil's wake-up tap with the touch-OK flag. Not
// throttled: a finger held down calls it every frame.
void WatchWakeUpTap(engine::Component& owner);

// The setup of the scene's AR mode: nonMarker in the plane scene, marker in the picture scene.
void RunModeSetup(const engine::Component& owner, const std::function<void()>& nonMarker,
                  const std::function<void()>& marker);

// The scene object tagged "MessageCanvas", if any, goes inactive.
void HideMessageCanvas();

// A new error popup from the HUD with its message set by `setMessage`, shown with the outside area
// visible; `onClose` runs once it has closed. Nothing when the HUD makes no popup.
void ShowStartupErrorPopup(void (popup::ErrorPopup::*setMessage)(), std::function<void()> onClose);

// The close actions of those popups.
void QuitApplication();
void ReturnToTitle();

}  // namespace Ravo::utility
