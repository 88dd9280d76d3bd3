// STUB: owned by Z; replaced when merged.
#pragma once
#include "ar/camera_info.h"
#include "core/singleton_behaviour.h"
#include "platform/rx/observable.h"
#include "platform/rx/subject.h"

namespace Ravo::manager {

class CameraInfoManager : public SingletonBehaviour<CameraInfoManager> {
 public:
  engine::Observable<CameraInfo> OnCameraRaycastHit() const {
    return engine::Observable<CameraInfo>::FromSubject(hitRaycastObject);
  }

  engine::Subject<CameraInfo> hitRaycastObject;
};

}  // namespace Ravo::manager
