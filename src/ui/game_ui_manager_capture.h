#pragma once
// The HUD's part of the photo flow: the capture button and what follows a capture.
namespace Ravo::manager {

class GameUIManager;

// The capture button's clicks, throttled to one a second, each starting CaptureAndSave on the HUD
// with HandleMediaSaveCallback. Ends with the HUD. Nothing without a capture button.
void SubscribeCaptureButton(GameUIManager& hud);

}  // namespace Ravo::manager
