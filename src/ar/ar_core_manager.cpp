/*
 * Starts the ARCore session and turns screen points into placed or moved objects. OnFirstFrame
 * creates the rig and installs the common watches, then hands over to the setup of the plane or
 * marker mode. CreateObject and MoveObject both go through ARCoreHitTest, which runs their
 * callback before it returns, so their work is finished when the caller gets the result. That
 * result tells whether a plane was hit.
 */
#include "ar/ar_core_manager.h"

#include "ar/ar_common_util.h"
#include "ar/ar_object_manager.h"
#include "ar/face_camera.h"
#include "ar/session_checks.h"
#include "platform/ar/ar_anchor.h"
#include "platform/loop/streams.h"
#include "ui/error_popup.h"

namespace Ravo::manager {

using engine::ar::PlaneHit;
using engine::ar::SessionStatus;

engine::ar::ArCoreService& ARCoreManager::Service() const {
  return Require(GetEngine().Services().Get<engine::ar::ArCoreService>(), "ArCoreService");
}

glm::vec2 ARCoreManager::ScreenCentre() const {
  const engine::ScreenInfo& screen = GetEngine().Screen();
  return {static_cast<float>(screen.width / 2), static_cast<float>(screen.height / 2)};
}

void ARCoreManager::OnFirstFrame() {
  arWorld = {};
  GetEngine().Instantiate(ARCorePrefab.name);
  augmentedImageList.clear();
  // Comes before the mode's own setup, so the error watches are installed in both modes.
  CommonSetup();
  utility::RunModeSetup(
      *this, [this] { NonMarkerSetup(); }, [this] { MarkerModeSetup(); });
}

void ARCoreManager::CommonSetup() {
  // An error status can last for many frames; First() in the watches below ends each after one
  // match, so its popup opens once. An unsupported device leads to quitting the app, a refused
  // camera back to the title.
  engine::ar::ArCoreService* ar = &Service();
  // A refused camera is itself an error status: both popups open on that frame, the camera one on top.
  Own(engine::EveryUpdate()
          .Where([ar](long long) { return engine::ar::IsErrorStatus(ar->Status()); })
          .First()
          .Subscribe([](long long) {
            engine::Log::Debug("非対応端末の可能性が高い");
            utility::HideMessageCanvas();
            utility::ShowStartupErrorPopup(&popup::ErrorPopup::SetNotSupportDeviceMessage,
                                           utility::QuitApplication);
          }));
  Own(engine::EveryUpdate()
          .Where([ar](long long) { return ar->Status() == SessionStatus::ErrorPermissionNotGranted; })
          .First()
          .Subscribe([this](long long) {
            engine::Log::Debug("カメラ権限なし！");
            Require(ARCommonUtil::Slot(), "ARCommonUtil").HideMessageWindow();
            utility::ShowStartupErrorPopup(&popup::ErrorPopup::SetErrorMessageType, utility::ReturnToTitle);
          }));
  // The answer is not awaited: the photo flow asks again when it needs the permission.
  if (!ar->HasAndroidPermission(kStoragePermission)) {
    engine::Log::Debug("ファイル書き込み権限がない");
    ar->RequestAndroidPermission(kStoragePermission);
  }
  utility::WatchWakeUpTap(*this);
}

// The callback may be empty, in which case the result alone says whether the point lies on a
// plane. On a miss it is not called.
bool ARCoreManager::ARCoreHitTest(glm::vec2 point,
                                  const std::function<void(const PlaneHit&)>& onSuccessHitTest) {
  const std::optional<PlaneHit> hit = Service().HitTest(point);
  if (!hit) return false;
  if (onSuccessHitTest) onSuccessHitTest(*hit);
  return true;
}

bool ARCoreManager::CreateObject(glm::vec2 point) {
  return ARCoreHitTest(point, [this](const PlaneHit& hit) {
    ARObjectManager& objects = Require(ARObjectManager::Slot(), "ARObjectManager");
    engine::Engine& e = GetEngine();
    engine::ObjectHandle world =
        e.Instantiate(objects.ARWorldPrefab.name, {}, &hit.pose.position, &hit.pose.rotation);
    // A failed instantiation leaves arWorld as it was, so no empty handle replaces an earlier one.
    if (!world) return;
    utility::FaceCamera(world->GetTransform());
    // On an anchor the world follows the service's refinements of its plane.
    if (engine::ObjectHandle anchor =
            engine::ar::ArAnchor::Create(e, Service().CreateAnchor(hit.plane, hit.pose)))
      world->GetTransform().SetParent(anchor, true);
    else
      engine::Log::Warning("ARCoreManager: no anchor could be made on the plane; the world stays unattached");
    // Set with or without an anchor: PlaceAtCentre creates a world just while this handle is
    // empty, so the next tap moves this world instead of making a second.
    arWorld = world;
  });
}

// The handle is resolved inside the callback. If the object is gone nothing moves, yet the result
// is still true, since the plane was hit. Without rotationFix the object keeps its rotation.
bool ARCoreManager::MoveObject(glm::vec2 point, engine::ObjectHandle moveObj, bool rotationFix) {
  return ARCoreHitTest(point, [moveObj, rotationFix](const PlaneHit& hit) {
    engine::Object* o = moveObj.Get();
    if (!o) return;
    o->GetTransform().SetPosition(hit.pose.position);
    if (rotationFix) utility::FaceCamera(o->GetTransform());
  });
}

}  // namespace Ravo::manager
