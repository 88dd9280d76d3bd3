/*
 * Holds every anchor as two poses, one relative to its target and one in the world, and keeps them
 * in step. Add and Retarget derive the relative pose from the world one, so the anchor stays where
 * it is; Follow goes the other way and moves it with its target. FollowPlanes does both for the
 * planes of a frame.
 */
#include "sim/ar/anchor_store.h"

#include <algorithm>

namespace sim {

using engine::ar::AnchorId;
using engine::ar::Pose;

namespace {
Pose Compose(const Pose& parent, const Pose& local) {
  return {parent.position + parent.rotation * local.position, parent.rotation * local.rotation};
}
// The inverse of Compose: with an unrotated parent at x = 1, a world x of 3 gives a local x of 2.
Pose Relative(const Pose& parent, const Pose& world) {
  const glm::quat inverse = glm::inverse(parent.rotation);
  return {inverse * (world.position - parent.position), inverse * world.rotation};
}
}  // namespace

AnchorId AnchorStore::Add(AnchorTarget kind, int target, const Pose& targetPose, const Pose& pose) {
  const AnchorId id{nextId_++};
  entries_.push_back({id, kind, target, Relative(targetPose, pose), pose});
  return id;
}

void AnchorStore::Remove(AnchorId id) {
  std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

// The binary search needs ascending ids; Add appends growing ones and Remove keeps the order of
// the rest.
const AnchorStore::Entry* AnchorStore::Find(AnchorId id) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), id.value,
                             [](const Entry& e, std::uint32_t v) { return e.id.value < v; });
  return it != entries_.end() && it->id == id ? &*it : nullptr;
}

std::optional<Pose> AnchorStore::PoseOf(AnchorId id) const {
  if (!id) return std::nullopt;
  const Entry* e = Find(id);
  if (!e) return std::nullopt;
  return e->world;
}

void AnchorStore::Follow(AnchorTarget kind, int target, const Pose& targetPose) {
  for (Entry& e : entries_) {
    if (e.kind == kind && e.target == target) e.world = Compose(targetPose, e.local);
  }
}

void AnchorStore::Retarget(AnchorTarget kind, int from, int to, const Pose& toPose) {
  for (Entry& e : entries_) {
    if (e.kind != kind || e.target != from) continue;
    e.target = to;
    e.local = Relative(toPose, e.world);
  }
}

void AnchorStore::FollowPlanes(const PlaneTracker& planes) {
  for (const PlaneEvent& e : planes.Events()) {
    if (e.kind != PlaneEvent::Kind::Merged) continue;
    const engine::ar::PlaneId into = planes.Live(e.into);
    if (auto frame = planes.Frame(into))
      Retarget(AnchorTarget::Plane, static_cast<int>(e.plane.value), static_cast<int>(into.value), *frame);
  }
  // Runs after the handovers, so that a handed over anchor follows its new plane.
  planes.ForEachLive([this](engine::ar::PlaneId id, const Pose& frame) {
    Follow(AnchorTarget::Plane, static_cast<int>(id.value), frame);
  });
}

}  // namespace sim
