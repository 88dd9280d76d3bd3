#pragma once
// The iOS-style AR service: a per-frame handler with the camera's tracking state and the point
// cloud, plane detection switched with a reset flag, hit tests at normalized screen points, and
// image and environment-probe anchors delivered to handlers. Normalized points run 0..1 from the
// bottom-left corner of the screen, like screen pixels divided by the screen size.
#include "platform/ar/ar_service.h"
#include "platform/render/texture.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine::ar {

enum class ArKitTrackingState : int { NotAvailable = 0, Limited = 1, Normal = 2 };
enum class ArKitTrackingReason : int {
  None = 0,
  Initializing = 1,
  ExcessiveMotion = 2,
  InsufficientFeatures = 3,
  Relocalizing = 4,
};
std::string_view ArKitTrackingStateName(ArKitTrackingState state);
std::string_view ArKitTrackingReasonName(ArKitTrackingReason reason);

enum class PlaneDetection { None, Horizontal };

// Valid only during the handler call: copy what must be kept.
struct ArKitFrame {
  ArKitTrackingState trackingState = ArKitTrackingState::NotAvailable;
  ArKitTrackingReason trackingReason = ArKitTrackingReason::None;
  bool hasPointCloud = false;  // frames without one leave the previous cloud current
  std::span<const glm::vec3> pointCloud;
};

struct ArKitHitResult {
  glm::mat4 worldTransform{1.0f};  // the hit point, turned like the plane
  float distance = 0.0f;
  PlaneId plane;
};

struct ImageAnchor {
  std::string identifier;
  std::string referenceName;
  glm::mat4 transform{1.0f};  // picture in the local x-z plane, y out of its face
  bool isTracked = false;
  float physicalWidth = 0.0f;
  float physicalHeight = 0.0f;
};

// Faces in the order +x, -x, +y, -y, +z, -z, each faceSize square.
struct EnvironmentCubeMap {
  int faceSize = 0;
  std::array<Texture, 6> faces;
};

struct EnvironmentProbe {
  std::string identifier;
  glm::mat4 transform{1.0f};
  glm::vec3 extent{0.0f};
  std::shared_ptr<const EnvironmentCubeMap> cubeMap;  // shared: probes are updated often
};

class ArKitService : public ArService {
 public:
  // Called once per AR frame while the session runs (not while the app is paused, not when the
  // camera cannot be used).
  virtual ArConnection OnFrame(std::function<void(const ArKitFrame&)> handler) = 0;

  // Re-runs the session with a new plane detection. resetExistingAnchors forgets every plane and
  // removes every image and probe anchor; they are found again as the camera sees them.
  virtual void SetPlaneDetection(PlaneDetection detection, bool resetExistingAnchors) = 0;
  virtual PlaneDetection GetPlaneDetection() const = 0;

  // Hits of the ray through a normalized point with existing planes, within each plane's
  // estimated extent rectangle, nearest first.
  virtual std::vector<ArKitHitResult> HitTest(glm::dvec2 normalizedPoint) const = 0;
  virtual std::optional<TrackedPlane> Plane(PlaneId id) const = 0;

  // Adds an anchor to the session at `transform`; one made on a hit result's plane rides on that
  // plane's refinements (and on the plane that absorbs it), as a raycast's anchor does. Empty
  // when the session cannot take one (not tracking, an unknown plane).
  virtual AnchorId AddAnchor(const glm::mat4& transform, PlaneId plane) = 0;

  virtual ArConnection OnImageAnchorAdded(std::function<void(const ImageAnchor&)> handler) = 0;
  virtual ArConnection OnImageAnchorUpdated(std::function<void(const ImageAnchor&)> handler) = 0;
  virtual ArConnection OnImageAnchorRemoved(std::function<void(const ImageAnchor&)> handler) = 0;

  virtual ArConnection OnEnvironmentProbeAdded(std::function<void(const EnvironmentProbe&)> handler) = 0;
  virtual ArConnection OnEnvironmentProbeUpdated(std::function<void(const EnvironmentProbe&)> handler) = 0;
  virtual ArConnection OnEnvironmentProbeRemoved(std::function<void(const EnvironmentProbe&)> handler) = 0;

  // The camera authorisation the session runs under.
  virtual bool IsCameraAuthorized() const = 0;
};

}  // namespace engine::ar
