#pragma once
// The AR session controller on Android. On its first frame it creates the AR session rig, runs the
// common setup (unsupported-device and camera-permission popups, the storage-permission request, the
// wake-up tap watch) and then the setup of the scene's AR mode: the plane search (NonMarkerSetup)
// or the picture search (MarkerModeSetup).
//
//   start and common setup    ar_core_manager.cpp
//   plane search, placement   ar_core_plane.cpp
//   marker mode               ar_core_marker.cpp
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <map>
#include <vector>

#include "ar/plane_search.h"
#include "core/singleton_behaviour.h"
#include "core/sorvia_state.h"
#include "platform/ar/arcore_service.h"
#include "platform/content/fields.h"

namespace Ravo::manager {

class ARCoreManager : public SingletonBehaviour<ARCoreManager> {
 public:
  static constexpr std::string_view kStoragePermission = "android.permission.WRITE_EXTERNAL_STORAGE";

  void CommonSetup();
  void NonMarkerSetup();
  void MarkerModeSetup();

  // point: screen pixels. Counts only hits inside a detected plane's polygon.
  bool ARCoreHitTest(glm::vec2 point,
                     const std::function<void(const engine::ar::PlaneHit&)>& onSuccessHitTest);
  bool CreateObject(glm::vec2 point);
  bool MoveObject(glm::vec2 point, engine::ObjectHandle moveObj, bool rotationFix);

  // The plane search's bookkeeping (not-found and tracking-lost flags, the timer slot).
  const utility::PlaneSearch& PlaneSearchState() const { return search_; }

  static void DescribeFields(engine::Fields<ARCoreManager>& f) {
    f.Add("ARCorePrefab", &ARCoreManager::ARCorePrefab);
  }

  engine::TemplateRef ARCorePrefab;
  std::vector<engine::ar::AugmentedImage> augmentedImageList;
  std::map<int, engine::ObjectHandle> augmentedImageObjects;  // database index → its world
  engine::ObjectHandle arWorld;

 protected:
  void OnFirstFrame() override;

 private:
  engine::ar::ArCoreService& Service() const;
  // The screen centre in pixels, halved as integers.
  glm::vec2 ScreenCentre() const;
  void OnPlaneStatePublished(SORVIA_STATE state);
  void PlaceAtCentre();
  void ReplaceWorld(const engine::ar::PlaneHit& hit);
  void ImagePass();
  void FollowImage(const engine::ar::AugmentedImage& image);

  bool trackingLost_ = false;  // the plane search's tracking-lost flag
  utility::PlaneSearch search_{trackingLost_};
  glm::quat oldRotation_{1.0f, 0.0f, 0.0f, 0.0f};  // marker mode: the rotation last applied
  // Marker mode: pictures whose tracking stopped while they had a world, awaiting the state back.
  std::vector<int> stoppedImages_;
};

}  // namespace Ravo::manager
