#pragma once
// The AR flow steps both back-ends of the AR session controller share, and the ones other areas
// call to leave and re-enter the plane search: abandoning the placed world (LostTrackingFunc),
// putting it back (ARWorldReCreate), the hints, loading message, point cloud and anchor mark of each
// state, telling a tap on the camera view from a tap on a UI control (the touch-OK flag), and the tap
// that wakes the sleeping character.
//
// Required in an AR scene (used without a check; a missing one is an error naming it): the state
// machine, the HUD, the hint bar, the anchor mark, the point cloud and the save store. Skipped when
// absent: BgManager, DissolveManager, ElvarnMaterialController, and the timeline director, which
// lives in the placed world (the HUD's reset may abandon a world that was never placed).
#include <glm/vec3.hpp>

#include "core/singleton_behaviour.h"
#include "core/sorvia_state.h"
#include "platform/object/handle.h"

namespace Ravo::manager {

class ARCommonUtil : public SingletonBehaviour<ARCommonUtil> {
 public:
  // True from the frame after a touch began off every UI control until that touch ends.
  bool GetTouchOkFlg() const { return isTouchOK; }
  // The touch is spent (a tap that placed the world): nothing else this frame takes it as a touch on
  // the view, until the next one begins.
  void UseUpTouch() { isTouchOK = false; }
  // A touch (or click) whose ray hits the character's layer wakes him.
  void VelkinTapWakeUpFunc(bool touchOk);

  void AnchorRaycastHit();
  // The not-found hint wins over the lost-tracking hint, which wins over the plain one.
  void AnchorRaycastNotHit(bool notDetected, bool trackingLost);
  // True (the tap is taken as one on the character) when the ray through the screen centre hits a
  // collider tagged "ARObject".
  bool RaycastARObjectCheck();

  void ARWorldReCreate(engine::ObjectHandle arWorld, glm::vec3 position);
  void ARWorldCreateAfterFunc();
  // Remembers the state, pauses the timeline, goes back to PLANE_SEARCH and hides the world.
  void LostTrackingFunc();

  void SetARStateUI(SORVIA_STATE state, bool isTrackingLost);
  void SetMarkerARStateUI(SORVIA_STATE state);
  void ResetStencil();
  void SetBeforeARState(SORVIA_STATE state) { lostTrackingBeforeState = state; }
  void HideMessageWindow();
  // The marker-mode notice, at every marker-scene start until it has been closed once.
  void CreateMarkerModeFirstPopup();

  bool isTouchOK = false;
  // The state re-placement restores; also written at the end of the leave motion.
  SORVIA_STATE lostTrackingBeforeState = SORVIA_STATE::STORY;
  bool isShowPopup = false;

 protected:
  void OnFirstFrame() override;

 private:
  void OnLateTouch();
};

}  // namespace Ravo::manager
