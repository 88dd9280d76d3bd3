#pragma once
// The AR session controller on iOS. On its first frame it creates the AR session rig, registers its
// per-frame bookkeeping with the AR service, runs the common setup (the camera-permission popup from
// the 41st frame on, the wake-up tap watch) and then the setup of the scene's AR mode. Tracking
// quality is only recorded; a pause or resume of the app sends a placed world back to the plane
// search instead.
//
//   start, common setup, frame bookkeeping   ar_kit_manager.cpp
//   plane search, placement, pause/resume    ar_kit_plane.cpp
//   marker mode (image anchor handlers)      ar_kit_marker.cpp
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <vector>

#include "ar/plane_search.h"
#include "core/singleton_behaviour.h"
#include "core/sorvia_state.h"
#include "platform/ar/arkit_service.h"
#include "platform/content/fields.h"
#include "platform/rx/subject.h"

namespace Ravo::manager {

class ARKitManager : public SingletonBehaviour<ARKitManager> {
 public:
  // The camera-permission watch ignores this many frames after setup.
  static constexpr int kPermissionGraceFrames = 40;
  static constexpr float kMarkerWorldScale = 0.07f;
  static constexpr std::string_view kMarkerImageName = "marker";

  void CommonSetup();
  void NonMarkerSetup();
  void MarkerModeSetup();

  // point: normalized screen coordinates. Hits existing planes within their estimated extent.
  bool ARKitHitTest(
      glm::dvec2 point,
      const std::function<void(const std::vector<engine::ar::ArKitHitResult>&)>& onSuccessHitTest);
  bool CreateObject(glm::dvec2 point);
  bool MoveObject(glm::dvec2 point, engine::ObjectHandle moveObj, bool rotationFix);

  // The plane search's bookkeeping (not-found and tracking-lost flags, the timer slot).
  const utility::PlaneSearch& PlaneSearchState() const { return search_; }

  void AddImageAnchor(const engine::ar::ImageAnchor& anchor);
  void UpdateImageAnchor(const engine::ar::ImageAnchor& anchor);
  void RemoveImageAnchor(const engine::ar::ImageAnchor& anchor);
  void ARFrameUpdated(const engine::ar::ArKitFrame& camera);

  static void DescribeFields(engine::Fields<ARKitManager>& f) {
    f.Add("ARKitPrefab", &ARKitManager::ARKitPrefab);
  }

  engine::TemplateRef ARKitPrefab;
  engine::ar::ArKitTrackingState arKitState = engine::ar::ArKitTrackingState::NotAvailable;
  engine::ar::ArKitTrackingReason arKitStateReason = engine::ar::ArKitTrackingReason::None;
  engine::Subject<engine::ar::ArKitTrackingState> onChangeARKitState;
  engine::Subject<engine::ar::ArKitTrackingReason> onChangeARKitStateReason;
  engine::ObjectHandle arWorld;
  bool IsTrackingLost = false;
  glm::dvec2 centerARPoint{0.5, 0.5};
  glm::quat oldRotation{1.0f, 0.0f, 0.0f, 0.0f};

 protected:
  void OnFirstFrame() override;
  void OnDestroy() override;
  // App pause and resume alike: a placed world goes back to the plane search (not in marker mode).
  void OnApplicationPause(bool paused) override;

 private:
  engine::ar::ArKitService& Service() const;
  void OnPlaneStatePublished(SORVIA_STATE state);
  void PlaceAtCentre();

  utility::PlaneSearch search_{IsTrackingLost};
  engine::ar::ArConnection frame_, imageAdded_, imageUpdated_, imageRemoved_;
};

}  // namespace Ravo::manager
