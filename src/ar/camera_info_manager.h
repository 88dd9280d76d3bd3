#pragma once
// Casts a ray along the main camera's line of sight every frame (up to 100 units, default ray-cast
// layers) and publishes what it hit, or that it hit nothing: exactly one of the two streams fires
// each frame.
#include "ar/camera_info.h"
#include "core/singleton_behaviour.h"
#include "platform/rx/observable.h"
#include "platform/rx/subject.h"

namespace Ravo::manager {

class CameraInfoManager : public SingletonBehaviour<CameraInfoManager> {
 public:
  static constexpr float kRayDistance = 100.0f;

  engine::Observable<CameraInfo> OnCameraRaycastHit() const {
    return engine::Observable<CameraInfo>::FromSubject(hitRaycastObject);
  }
  engine::Observable<engine::Unit> OnCameraRaycastUnhit() const {
    return engine::Observable<engine::Unit>::FromSubject(unhitRayCastObject);
  }

  // The streams themselves: publishing is this manager's business (and a test's).
  engine::Subject<CameraInfo> hitRaycastObject;
  engine::Subject<engine::Unit> unhitRayCastObject;

 protected:
  void OnFirstFrame() override;

 private:
  void CastLineOfSight();
};

}  // namespace Ravo::manager
