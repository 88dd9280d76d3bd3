#pragma once
// A collider's shape in world space, rebuilt from its object's transform whenever a query needs it,
// and the geometric tests on such shapes. Scale is the lossy scale: a box under a rotated parent with
// non-uniform scale stays a box (the shear is dropped).
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <optional>

#include "platform/physics/ray.h"

namespace engine {

class Transform;

enum class ShapeKind { Sphere, Box, Capsule };

struct WorldShape {
  ShapeKind kind = ShapeKind::Sphere;
  glm::vec3 center{0};
  glm::quat rotation{1, 0, 0, 0};  // box axes
  glm::vec3 halfExtents{0};        // box
  float radius = 0;                // sphere, capsule
  glm::vec3 a{0}, b{0};            // capsule: ends of the core segment
  glm::vec3 boundsMin{0}, boundsMax{0};

  void ComputeBounds();
};

// A point given in an object's local space, carried to world space, with the rotation and lossy
// scale met on the way. One walk up the parents, no matrices.
struct WorldPose {
  glm::vec3 point{0};
  glm::quat rotation{1, 0, 0, 0};
  glm::vec3 scale{1};
};
// Without `rotation` the pose's rotation is left as it starts (what a sphere needs); point and scale
// are the same either way.
WorldPose PoseThrough(const Transform& t, const glm::vec3& localPoint, bool rotation = true);

struct ShapeHit {
  float distance = 0;
  glm::vec3 normal{0};
};

// The entry point of a ray into the shape, within maxDistance. A ray that starts inside a shape does
// not hit it (the camera's own volume never blocks its ray). `ray.direction` must be normalised.
std::optional<ShapeHit> RayHit(const WorldShape& s, const Ray& ray, float maxDistance);

bool Contains(const WorldShape& s, const glm::vec3& p);

// True when the shapes share interior points; shapes that only touch do not overlap.
bool Overlap(const WorldShape& x, const WorldShape& y);

bool BoundsOverlap(const WorldShape& x, const WorldShape& y);

}  // namespace engine
