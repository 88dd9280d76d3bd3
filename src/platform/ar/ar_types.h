#pragma once
// Value types shared by both AR back-ends. World space is left-handed and y-up (x right, z forward),
// distances in metres; see docs/room.md.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace engine::ar {

struct Pose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // w first: the identity
};

// Ids are never reused within one service, so a stale id simply finds nothing. Zero is "none".
struct PlaneId {
  std::uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(PlaneId, PlaneId) = default;
};

struct AnchorId {
  std::uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(AnchorId, AnchorId) = default;
};

// A plane as the service currently estimates it. The estimate may grow from frame to frame.
struct TrackedPlane {
  PlaneId id;
  Pose centerPose;                 // local y is the plane's normal (up for floors and tables)
  std::vector<glm::vec2> polygon;  // detected boundary in plane-local (x, z) around centerPose
  float extentX = 0.0f;            // estimated rectangle around centerPose, along local x
  float extentZ = 0.0f;            // ... and along local z
  // Set once another plane has absorbed this one (two patches of one surface merged): this plane
  // is no longer tracked, hits report the other, and anchors made on it follow the other.
  PlaneId subsumedBy;
};

}  // namespace engine::ar
