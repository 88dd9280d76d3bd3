#pragma once
// Plane finding over the room's floors and tables, as a phone's service does it: a surface is
// found once it has been in view, with finding on, for its detection time in all; what is found
// is a patch around the spots of the surface seen so far, which grows as more of the surface is
// seen. Spots far from every patch of their surface start another patch; two patches of one
// surface that come to touch merge, the older absorbing the younger (which then reports it in
// `subsumedBy`). A patch's first pose is a little off (height and turn, drawn from the seed) and
// is refined by small steps while tracking. Found patches stay until Forget.
#include "platform/ar/arcore_service.h"
#include "sim/ar/ar_sim_config.h"
#include "sim/ar/room.h"
#include "sim/ar/room_occluders.h"
#include "sim/ar/sim_camera.h"

#include <optional>
#include <string>
#include <vector>

namespace sim {

struct PlaneEvent {
  enum class Kind { Found, Merged };
  Kind kind;
  std::string roomPlane;
  engine::ar::PlaneId plane;
  engine::ar::PlaneId into;  // Merged: the plane that absorbed `plane`
};

class PlaneTracker {
 public:
  PlaneTracker(const Room& room, const ArSimConfig& config, const RoomOccluders& occluders);

  // One frame of the camera looking at the room with finding on: finding, growth and merging.
  void Update(const SimCamera& camera, double dt);
  // One frame of normal tracking: the poses' refinement.
  void Refine(double dt);
  void Forget();
  // What Update found and merged in its latest call.
  const std::vector<PlaneEvent>& Events() const { return events_; }
  void ClearEvents() { events_.clear(); }

  // Nearest hit inside a found plane's estimated polygon.
  std::optional<engine::ar::PlaneHit> HitPolygon(const Ray& ray) const;
  // Hits inside found planes' estimated extent rectangles, nearest first, appended to out.
  void HitExtent(const Ray& ray, std::vector<engine::ar::PlaneHit>& out) const;

  // A found plane, also one absorbed by another (then with subsumedBy set).
  std::optional<engine::ar::TrackedPlane> Plane(engine::ar::PlaneId id) const;
  // The plane that stands for `id` now: itself, or the one that absorbed it; empty if unknown.
  engine::ar::PlaneId Live(engine::ar::PlaneId id) const;
  // The pose anchors on a live plane keep theirs relative to: moved by refinement only, not by
  // growth.
  std::optional<engine::ar::Pose> Frame(engine::ar::PlaneId id) const;
  // The oldest live plane made from the room plane with this id, if one is found.
  std::optional<engine::ar::TrackedPlane> PlaneOf(std::string_view roomPlaneId) const;
  size_t FoundCount() const;  // live planes
  // Live planes, oldest first (ids and frames, for the anchors that follow them).
  template <class F>
  void ForEachLive(F&& f) const {
    for (const Patch& p : patches_)
      if (!p.subsumedBy) f(p.id, FrameOf(p));
  }

 private:
  struct Surface {
    std::string roomId;
    float height = 0.0f;
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat inverse{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 centre{0.0f};          // of the outline's bounding rectangle, in the plane's axes
    std::vector<glm::vec2> outline;  // real outline, plane-local around centre
    glm::vec2 halfSize{0.0f};        // of that bounding rectangle
    std::int32_t occluder = -1;      // its index among the room's occluders
    double detectAfter = 1.0;
    double seenSeconds = 0.0;        // toward its first patch
    double candidateSeconds = 0.0;   // toward another patch, from spots far from every patch
    glm::vec2 candidateLo{0.0f}, candidateHi{0.0f};
    bool candidate = false;
  };
  struct Patch {
    engine::ar::PlaneId id;
    size_t surface = 0;
    glm::vec2 lo{0.0f}, hi{0.0f};              // estimate rectangle, plane-local
    glm::vec2 targetLo{0.0f}, targetHi{0.0f};  // what has been seen, with the margin
    float heightError = 0.0f;
    float yawError = 0.0f;                     // radians
    engine::ar::PlaneId subsumedBy;
    std::vector<glm::vec2> estimate;           // outline clipped to the rectangle, around its centre
  };

  glm::vec2 Local(const Surface& s, glm::vec3 world) const;
  engine::ar::Pose FrameOf(const Patch& p) const;
  // The ray's hit with the patch's estimated surface: distance and patch-local point.
  bool HitPatch(const Patch& p, const Ray& ray, float& t, glm::vec2& local) const;
  void Clip(Patch& p);
  void AddPatch(size_t surface, glm::vec2 lo, glm::vec2 hi);
  void Spot(size_t surface, glm::vec2 local, bool& candidateSeen);
  void Merge();
  const Patch* Find(engine::ar::PlaneId id) const;
  engine::ar::TrackedPlane Describe(const Patch& p) const;
  bool Blocked(const Ray& ray, float t) const;

  const RoomOccluders& occluders_;
  std::vector<Surface> surfaces_;
  std::vector<Patch> patches_;  // ascending ids
  std::vector<std::vector<glm::vec2>> spots_;  // per surface, this frame; reused
  std::vector<PlaneEvent> events_;
  std::uint64_t seed_;
  float margin_, growSpeed_, joinDistance_, heightError_, yawError_, refineStep_;
  double refineSeconds_;
  float viewDistance_;
  std::uint32_t nextId_ = 1;
};

}  // namespace sim
