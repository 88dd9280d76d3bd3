/*
 * Runs the AR session on ARKit. The service calls ARFrameUpdated with each camera frame, and that
 * method publishes tracking changes through two streams, one for the state and one for the reason.
 * Placement goes through ARKitHitTest, whose callback takes the first hit and creates or moves an
 * object there. The connections to the service are held as members and cut in OnDestroy.
 */
#include "ar/ar_kit_manager.h"

#include "ar/ar_common_util.h"
#include "ar/ar_object_manager.h"
#include "ar/face_camera.h"
#include "ar/session_checks.h"
#include "native/native_util_ios.h"
#include "platform/ar/ar_anchor.h"
#include "platform/ar/ar_pose.h"
#include "platform/loop/streams.h"
#include "platform/render/camera.h"
#include "ui/error_popup.h"

namespace Ravo::manager {

using engine::ar::ArKitHitResult;

engine::ar::ArKitService& ARKitManager::Service() const {
  return Require(GetEngine().Services().Get<engine::ar::ArKitService>(), "ArKitService");
}

void ARKitManager::OnFirstFrame() {
  arWorld = {};
  IsTrackingLost = false;
  GetEngine().Instantiate(ARKitPrefab.name);
  // The handler captures this manager, so the connection is kept in frame_ for OnDestroy to cut; a
  // frame arriving later would otherwise call into a destroyed object.
  frame_ = Service().OnFrame([this](const engine::ar::ArKitFrame& frame) { ARFrameUpdated(frame); });
  // Given as fractions of the view, not in pixels as on Android: {0.5, 0.5} is the centre at any
  // resolution.
  centerARPoint = {0.5, 0.5};
  CommonSetup();
  utility::RunModeSetup(
      *this, [this] { NonMarkerSetup(); }, [this] { MarkerModeSetup(); });
}

void ARKitManager::OnDestroy() {
  frame_.Disconnect();
  imageAdded_.Disconnect();
  imageUpdated_.Disconnect();
  imageRemoved_.Disconnect();
}

void ARKitManager::CommonSetup() {
  // Counted by frame number: the stream also delivers the set-up frame itself, which is not one of
  // the frames after set-up.
  const long long setupFrame = GetEngine().GetTime().FrameCount();
  // The comparison is strict, so the last grace frame is still skipped: with set-up on frame 100,
  // checking starts on frame 101 + kPermissionGraceFrames. The permission is then read each frame
  // until it is found missing once, which also covers a refusal that comes later.
  Own(engine::EveryUpdate()
          .Where([setupFrame](long long frame) { return frame > setupFrame + kPermissionGraceFrames; })
          .Where([](long long) { return !native::NativeUtiliOS::IsCameraPermissionAuthorized(); })
          .First()
          .Subscribe([this](long long) {
            engine::Log::Debug("Camera permission");
            Require(ARCommonUtil::Slot(), "ARCommonUtil").HideMessageWindow();
            utility::HideMessageCanvas();
            // Without the camera there is no image to show behind the popup.
            if (engine::Camera* camera = engine::Camera::Main())
              camera->clearMode = engine::CameraClear::SolidColor;
            utility::ShowStartupErrorPopup(&popup::ErrorPopup::SetErrorMessageType, utility::ReturnToTitle);
          }));
  utility::WatchWakeUpTap(*this);
}

// Compares with the values last seen, so subscribers hear about changes and not about each frame.
// Each field is stored before its stream fires. When both change in one frame, the state goes out
// first, while arKitStateReason still holds the old reason.
void ARKitManager::ARFrameUpdated(const engine::ar::ArKitFrame& camera) {
  if (camera.trackingState != arKitState) {
    arKitState = camera.trackingState;
    onChangeARKitState.OnNext(arKitState);
  }
  if (camera.trackingReason != arKitStateReason) {
    arKitStateReason = camera.trackingReason;
    onChangeARKitStateReason.OnNext(arKitStateReason);
  }
}

// The callback receives the whole list and is not called with an empty one, which is what lets
// CreateObject and MoveObject use hits.front() without a check.
bool ARKitManager::ARKitHitTest(
    glm::dvec2 point, const std::function<void(const std::vector<ArKitHitResult>&)>& onSuccessHitTest) {
  const std::vector<ArKitHitResult> hits = Service().HitTest(point);
  if (hits.empty()) return false;
  if (onSuccessHitTest) onSuccessHitTest(hits);
  return true;
}

bool ARKitManager::CreateObject(glm::dvec2 point) {
  return ARKitHitTest(point, [this](const std::vector<ArKitHitResult>& hits) {
    // The hit comes as a matrix; instantiation needs its position and rotation separately, while
    // AddAnchor below takes the matrix itself.
    const engine::ar::Pose pose = engine::ar::PoseFromMatrix(hits.front().worldTransform);
    ARObjectManager& objects = Require(ARObjectManager::Slot(), "ARObjectManager");
    engine::Engine& e = GetEngine();
    engine::ObjectHandle world = e.Instantiate(objects.ARWorldPrefab.name, {}, &pose.position, &pose.rotation);
    if (!world) return;
    utility::FaceCamera(world->GetTransform());
    // On an anchor on the hit plane the world follows the session's refinements of that plane, as
    // on Android; without one it would stay where the plane's first estimate was.
    if (engine::ObjectHandle anchor = engine::ar::ArAnchor::Create(
            e, Service().AddAnchor(hits.front().worldTransform, hits.front().plane)))
      world->GetTransform().SetParent(anchor, true);
    else
      engine::Log::Warning("ARKitManager: no anchor could be added on the plane; the world stays unattached");
    // Reached without an anchor too, so an unattached world is still the one this manager knows. A
    // failed instantiation returned earlier and left the handle unchanged.
    arWorld = world;
    engine::Log::Debug("Create object");
  });
}

// Takes just the position from the hit; the rotation stays unless rotationFix turns the object to
// the camera. A destroyed moveObj is skipped, but the result is still true because a plane was
// hit.
bool ARKitManager::MoveObject(glm::dvec2 point, engine::ObjectHandle moveObj, bool rotationFix) {
  return ARKitHitTest(point, [moveObj, rotationFix](const std::vector<ArKitHitResult>& hits) {
    engine::Object* o = moveObj.Get();
    if (!o) return;
    o->GetTransform().SetPosition(engine::ar::PoseFromMatrix(hits.front().worldTransform).position);
    if (rotationFix) utility::FaceCamera(o->GetTransform());
  });
}

}  // namespace Ravo::manager
