#pragma once
// How the simulated AR service behaves, and what the simulated phone allows. Defaults are what
// the simulator uses unless a room, a device profile or a test says otherwise (docs/room.md).
#include "platform/ar/arcore_service.h"
#include "sim/ar/tracking_limits.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sim {

struct ArSimConfig {
  std::uint64_t seed = 1;

  double initializeSeconds = 0.5;  // from the session's first frame until tracking is normal

  double planeDetectSeconds = 1.0;     // time in view, with plane finding on, before a plane is found
  float planeSeenMargin = 0.9f;        // a plane's estimate reaches this far around the spots seen on it
  float planeGrowSpeed = 1.5f;         // m/s an estimate's edge moves out toward what has been seen
  float planeJoinDistance = 0.8f;      // spots farther than this from a found patch start another one
  float planeHeightError = 0.03f;      // the first estimate's height is off by up to this (m) ...
  float planeYawErrorDegrees = 2.0f;   // ... and its turn by up to this
  double planeRefineSeconds = 1.5;     // time constant of the pose's refinement while tracking
  float planeRefineStep = 0.002f;      // the pose moves by at most this much (m) a frame
  float planeViewDistance = 8.0f;

  float imageMaxDistance = 2.5f;
  float imageMaxAngleDegrees = 70.0f;  // between the picture's face normal and the way to the camera

  int pointCloudEveryFrames = 2;
  int maxFeaturePoints = 5000;
  float featureViewDistance = 5.0f;

  // Tracking from what the camera does and sees.
  float maxSpeed = 3.0f;                   // m/s
  float maxTurnDegreesPerSecond = 360.0f;
  int minFeaturePoints = 40;               // points in view below this make a feature-poor view
  double featurePoorSeconds = 0.5;         // a feature-poor view that lasts this long limits tracking
  float minLightLevel = 0.1f;              // a room darker than this is too dark to track
  double trackingRecoverSeconds = 1.0;     // a calm, well-featured view this long recovers tracking
  float poseNoiseMetres = 0.0005f;         // per-frame jitter of the reported camera pose
  float poseNoiseDegrees = 0.03f;
  float driftMetresPerMinute = 0.01f;      // slow drift of the reported pose while tracking ...
  float maxDriftMetres = 0.02f;            // ... up to this; a relocalisation clears it

  // The iOS session's reference image set; other pictures are not reported there.
  std::vector<std::string> arKitReferenceImages{"marker"};
  bool initialPlaneFindingOn = true;

  // The room's or the profile's limits over these defaults.
  void Apply(const TrackingLimits& limits) {
    if (limits.maxSpeed) maxSpeed = *limits.maxSpeed;
    if (limits.maxTurnDegreesPerSecond) maxTurnDegreesPerSecond = *limits.maxTurnDegreesPerSecond;
    if (limits.minFeaturePoints) minFeaturePoints = *limits.minFeaturePoints;
  }
};

enum class ArAvailability {
  Supported,
  FatalError,               // Android status 200
  PackageNotAvailable,      // 201
  ConfigurationNotSupported // 203
};

// How a session's ask for the camera went: whether it may be used, and how the user answered, for
// the trace ("granted (asked)", "refused", "dismissed (asked)", ...).
struct CameraAnswer {
  bool granted = false;
  std::string how;
};

struct ArDeviceProfile {
  ArAvailability availability = ArAvailability::Supported;
  // The camera as held before any session asks for it.
  bool cameraPermission = true;
  // Asked by every session start; answers whether the camera may be used. Unset: the answer is
  // cameraPermission. The simulator asks the phone's permission table, which a dialog can change.
  std::function<CameraAnswer()> askCamera;
  std::vector<std::string> androidPermissions;  // held at start, besides the camera
  bool grantRequestedPermissions = false;       // a request is granted from the next frame on
  TrackingLimits tracking;                      // the phone's own limits, over the room's
};

}  // namespace sim
