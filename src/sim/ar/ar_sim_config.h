#pragma once
// How the simulated AR service behaves, and what the simulated phone allows. Defaults are what
// the simulator uses unless a device profile or a test says otherwise (docs/room.md).
#include "platform/ar/arcore_service.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct ArSimConfig {
  std::uint64_t seed = 1;

  double initializeSeconds = 0.5;  // from the first frame until tracking is normal

  double planeDetectSeconds = 1.0;     // time in view, with plane finding on, before a plane is found
  float planeInitialFraction = 0.6f;   // first estimate, as a fraction of the plane's real size
  double planeGrowSeconds = 2.0;       // further time in view until the estimate reaches full size
  float planeViewDistance = 8.0f;

  float imageMaxDistance = 2.5f;
  float imageMaxAngleDegrees = 70.0f;  // between the picture's face normal and the way to the camera

  int pointCloudEveryFrames = 2;
  int maxFeaturePoints = 5000;
  float featureViewDistance = 5.0f;

  // The iOS session's reference image set; other pictures are not reported there.
  std::vector<std::string> arKitReferenceImages{"marker"};
  bool initialPlaneFindingOn = true;
};

enum class ArAvailability {
  Supported,
  FatalError,               // Android status 200
  PackageNotAvailable,      // 201
  ConfigurationNotSupported // 203
};

struct ArDeviceProfile {
  ArAvailability availability = ArAvailability::Supported;
  bool cameraPermission = true;
  std::vector<std::string> androidPermissions;  // held at start, besides the camera
  bool grantRequestedPermissions = false;       // a request is granted from the next frame on
};

}  // namespace sim
