#pragma once
// Anchors of the simulated Android service: each keeps its pose relative to the plane or image it
// was made on, and follows that target when the service moves it.
#include "platform/ar/ar_types.h"
#include "sim/ar/plane_tracker.h"

#include <optional>
#include <vector>

namespace sim {

enum class AnchorTarget { Plane, Image };

class AnchorStore {
 public:
  engine::ar::AnchorId Add(AnchorTarget kind, int target, const engine::ar::Pose& targetPose,
                           const engine::ar::Pose& pose);
  void Remove(engine::ar::AnchorId id);
  std::optional<engine::ar::Pose> PoseOf(engine::ar::AnchorId id) const;
  void Follow(AnchorTarget kind, int target, const engine::ar::Pose& targetPose);
  // Hands the anchors of one target over to another (a plane absorbed by another), each keeping
  // its world pose.
  void Retarget(AnchorTarget kind, int from, int to, const engine::ar::Pose& toPose);
  // Plane anchors follow their plane's refinements; those of a plane absorbed in this frame are
  // handed over to the one that took it.
  void FollowPlanes(const PlaneTracker& planes);
  void Clear() { entries_.clear(); }  // ids stay unused
  size_t Count() const { return entries_.size(); }

 private:
  struct Entry {
    engine::ar::AnchorId id;
    AnchorTarget kind;
    int target;
    engine::ar::Pose local;  // relative to the target
    engine::ar::Pose world;
  };
  const Entry* Find(engine::ar::AnchorId id) const;

  std::vector<Entry> entries_;  // ascending ids: new ones are appended
  std::uint32_t nextId_ = 1;
};

}  // namespace sim
