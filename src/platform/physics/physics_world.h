#pragma once
// One engine's colliders: the ray casts over them and the trigger-volume pass of the physics phase.
// Made on first use and owned by the engine (Services); colliders add and remove themselves as they
// are enabled and disabled.
//
// Trigger pass, once per physics phase: every pair of enabled colliders of which at least one is a
// trigger and at least one belongs to a Rigidbody, on different bodies, is tested for overlap. Each
// overlapping pair gets "stay" on both sides; a pair that overlapped on the previous step and no
// longer does gets "exit" once. A collider leaving the world (disabled, deactivated, destroyed) ends
// its pairs with "exit" at that moment, while both sides still exist.
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "platform/object/handle.h"
#include "platform/object/layers.h"
#include "platform/physics/ray.h"
#include "platform/physics/raycast_hit.h"

namespace engine {

class Collider;
class Engine;
struct WorldShape;

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Engine& engine);
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  static PhysicsWorld& Of(Engine& engine);

  // The nearest hit along the ray within maxDistance, over colliders on the mask's layers.
  std::optional<RaycastHit> Raycast(const Ray& ray,
                                    float maxDistance = std::numeric_limits<float>::infinity(),
                                    LayerMask layerMask = kDefaultRaycastLayers,
                                    QueryTriggers triggers = QueryTriggers::Collide) const;

  // The trigger pass (the physics phase runs it).
  void Step();

  size_t ColliderCount() const { return colliders_.size(); }
  size_t OverlappingPairCount() const { return pairs_.size(); }

 private:
  friend class Collider;
  void Add(Collider& c);
  void Remove(Collider& c);

  struct Pair {
    Ref<Collider> x, y;
    std::uint64_t Key() const;
    friend bool operator==(const Pair& p, const Pair& q) { return p.Key() == q.Key(); }
  };
  struct Entry {
    Collider* collider;
    const WorldShape* shape;  // kept by the collider; nothing runs that could change it until delivery
    bool trigger;
    bool bodyKnown = false;
    ObjectHandle body;
  };
  // A handful of pairs overlap at a time: a list searched end to end beats a hash set's nodes.
  static bool Holds(const std::vector<Pair>& pairs, const Pair& p);
  static Pair MakePair(Collider& a, Collider& b);
  void Deliver(const Pair& pair, bool exit);

  std::vector<Ref<Collider>> colliders_;
  std::vector<Pair> pairs_;  // overlapping after the last step
  // Step's lists, kept for their room.
  std::vector<Entry> live_;
  std::vector<size_t> triggers_;
  std::vector<Pair> now_, ended_, stays_, endedNow_;
};

}  // namespace engine
