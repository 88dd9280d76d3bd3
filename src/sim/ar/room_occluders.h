#pragma once
// The room's opaque surfaces, for what the camera can see: walls, floors and table tops, and the
// printed pictures (a picture lying on a table hides the table under it). Each is a flat outline
// in a plane. The AR service asks whether a point is hidden from the eye, how far a ray gets, and,
// for the feature points, whether a whole patch of points is clear, hidden or needs a closer look.
#include "sim/ar/room.h"
#include "sim/ar/sim_math.h"

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace sim {

class RoomOccluders {
 public:
  // Index of a surface: planes first (room order), then walls, then pictures.
  explicit RoomOccluders(const Room& room);

  size_t Count() const { return surfaces_.size(); }
  size_t WallIndex(size_t wall) const { return planeCount_ + wall; }

  // Distance to the nearest wall or picture along the ray (planes are what the service looks
  // for, and not counted), or infinity.
  float NearestScreen(const Ray& ray) const;
  // True when no surface other than `own` crosses the way from eye to point.
  bool Visible(glm::vec3 eye, glm::vec3 point, std::int32_t own = -1) const;

  // Sides of the surfaces' planes, one bit per surface (the first 64): set for the positive side
  // (where the normal points). A group of points wholly on one side of a surface that the eye is
  // on as well cannot be hidden by it.
  struct Sides {
    std::uint64_t positive = 0, negative = 0;  // every point strictly on that side
  };
  Sides SidesOf(const glm::vec3* points, size_t count) const;
  // The same for points known to lie within the sphere (centre, radius): a surface the sphere
  // keeps well clear of is decided without looking at the points.
  Sides SidesOf(glm::vec3 centre, float radius, const glm::vec3* points, size_t count) const;
  std::uint64_t EyeSides(glm::vec3 eye) const;

  // Where a group of points lies: in the sphere, and in the parallelogram corner + a edgeU +
  // b edgeV (a, b in [0, 1]) on surface `own`, on `sides`.
  struct Patch {
    glm::vec3 centre;
    float radius;
    glm::vec3 corner, edgeU, edgeV;
    std::int32_t own;
    Sides sides;
  };
  // Classifies a patch: 1 every point is in sight, -1 none is, 0 some may be hidden; then `mixed`
  // lists the surfaces that may hide some of them. eyeSides: EyeSides(eye). among: only these
  // surfaces may hide anything (those that may hide part of a larger patch around this one).
  int Classify(glm::vec3 eye, std::uint64_t eyeSides, const Patch& patch, std::vector<std::uint16_t>& mixed,
               std::span<const std::uint16_t> among) const;
  int Classify(glm::vec3 eye, std::uint64_t eyeSides, const Patch& patch, std::vector<std::uint16_t>& mixed) const;
  // Whether surface `index` hides the point from the eye.
  bool Hides(size_t index, glm::vec3 eye, glm::vec3 point) const;
  // The same for `count` points given by coordinate: clears mask[i] for each point it hides. For
  // rectangles the loop is branch-free, so the compiler vectorises it.
  void Hide(size_t index, glm::vec3 eye, const float* xs, const float* ys, const float* zs, std::uint32_t* mask,
            size_t count) const;

 private:
  struct Surface {
    glm::vec3 origin, u, v, normal;  // u, v unit, in the surface; normal = u x v direction
    float offset = 0.0f;             // dot(normal, x) for x on the surface
    glm::vec2 lo{0.0f}, hi{0.0f};    // bounding rectangle of the outline in (u, v)
    std::vector<glm::vec2> outline;  // empty: the rectangle itself
  };
  void Add(glm::vec3 origin, glm::vec3 u, glm::vec3 v, std::vector<glm::vec2> outline);
  // Where the way from eye toward `to` crosses the surface, as a fraction of the way, in (u, v).
  bool Crossing(const Surface& s, glm::vec3 eye, glm::vec3 to, float& t, glm::vec2& local) const;
  bool Inside(const Surface& s, glm::vec2 local) const;
  // The same answer as Classify for one rectangle, from the patch's corners.
  int PatchAgainst(const Surface& s, glm::vec3 eye, const Patch& patch) const;

  std::vector<Surface> surfaces_;
  std::vector<std::uint16_t> all_;  // every surface's index, in order
  size_t planeCount_ = 0;
};

}  // namespace sim
