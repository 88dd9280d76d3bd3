#pragma once
// The Android-style AR service: a session status read once a frame, plane finding by mode, hit
// tests in screen pixels, augmented images queried per frame, anchors, and a point cloud read
// point by point. Screen pixels have their origin at the bottom-left corner, as touches do.
#include "platform/ar/ar_service.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::ar {

// Numbers are part of the contract: the app compares them, and everything from 200 to 299 is an
// error, including values added later.
enum class SessionStatus : int {
  None = 0,
  Initializing = 1,
  Tracking = 100,
  LostTracking = 101,
  NotTracking = 102,  // the session is paused (app in the background)
  FatalError = 200,
  ErrorPackageNotAvailable = 201,
  ErrorPermissionNotGranted = 202,
  ErrorConfigurationNotSupported = 203,
};

constexpr bool IsErrorStatus(SessionStatus status) {
  const int value = static_cast<int>(status);
  return value >= 200 && value <= 299;
}
std::string_view SessionStatusName(SessionStatus status);

// Why tracking is lost (status LostTracking); None while it tracks.
enum class TrackingFailureReason : int {
  None = 0,
  BadState = 1,
  InsufficientLight = 2,
  ExcessiveMotion = 3,
  InsufficientFeatures = 4,
  CameraUnavailable = 5,
};
std::string_view TrackingFailureReasonName(TrackingFailureReason reason);

enum class PlaneFindingMode { Disabled, Horizontal };

enum class ImageTrackingState : int { Tracking = 0, Paused = 1, Stopped = 2 };
std::string_view ImageTrackingStateName(ImageTrackingState state);

struct AugmentedImage {
  int databaseIndex = -1;
  std::string name;
  ImageTrackingState trackingState = ImageTrackingState::Stopped;
  Pose centerPose;  // local x along the picture's width, z along its height, y out of its face
  float extentX = 0.0f;  // estimated width in metres
  float extentZ = 0.0f;  // estimated height in metres
};

struct PlaneHit {
  Pose pose;  // the hit point, turned like the plane
  float distance = 0.0f;  // from the camera along the ray
  PlaneId plane;
};

class ArCoreService : public ArService {
 public:
  virtual SessionStatus Status() const = 0;
  virtual TrackingFailureReason TrackingFailure() const = 0;

  // Android permissions by their full name ("android.permission.CAMERA"). A request is not
  // answered: the app asks again later if it cares.
  virtual bool HasAndroidPermission(std::string_view permission) const = 0;
  virtual void RequestAndroidPermission(std::string_view permission) = 0;

  // The running session applies a new mode from the next frame on. Planes already found stay.
  virtual void SetPlaneFindingMode(PlaneFindingMode mode) = 0;
  virtual PlaneFindingMode GetPlaneFindingMode() const = 0;

  // The nearest hit of the ray through a screen pixel that falls inside a detected plane's polygon.
  virtual std::optional<PlaneHit> HitTest(glm::vec2 screenPixel) const = 0;
  virtual std::optional<TrackedPlane> Plane(PlaneId id) const = 0;

  // Anchors keep their pose relative to what they are attached to; the service moves them when
  // its estimate of that plane or image changes. An empty id means nothing could be attached.
  virtual AnchorId CreateAnchor(PlaneId plane, const Pose& pose) = 0;
  virtual AnchorId CreateImageAnchor(int databaseIndex, const Pose& pose) = 0;

  // Replaces out's contents with the images whose state or pose changed in this frame, in
  // database order. out is meant to be a buffer the caller reuses every frame.
  virtual void GetUpdatedImages(std::vector<AugmentedImage>& out) const = 0;

  // The point cloud of the latest update, in world space; the span is valid until the next Tick.
  // Count and point i are the same data one call at a time (a point outside [0, count) reads as
  // the origin); a caller copying the whole cloud should take the span, one call instead of one
  // per point.
  virtual bool PointCloudUpdatedThisFrame() const = 0;
  virtual std::span<const glm::vec3> PointCloudPoints() const = 0;
  int PointCloudCount() const { return static_cast<int>(PointCloudPoints().size()); }
  glm::vec3 PointCloudPoint(int index) const {
    const std::span<const glm::vec3> points = PointCloudPoints();
    return index >= 0 && static_cast<size_t>(index) < points.size() ? points[static_cast<size_t>(index)] : glm::vec3(0.0f);
  }
};

}  // namespace engine::ar
