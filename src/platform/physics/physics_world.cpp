/*
 * Keeps the list of enabled colliders, answers ray casts over it and, on each physics step, finds
 * overlapping pairs that involve a trigger. Colliders enter and leave through Add and Remove,
 * which keep each one's index in step with the list. Step compares the pairs found now with those
 * of the step before, then delivers stays and exits to both sides. Because handlers can change
 * colliders and pairs during delivery, the new pair list is in place before the first handler
 * runs.
 */
#include "platform/physics/physics_world.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <memory>

#include "platform/loop/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/trigger_listener.h"
#include "platform/rx/guard.h"

namespace engine {
namespace {

// The object of the nearest enabled Rigidbody at or above the collider's object.
ObjectHandle BodyOf(const Collider& c) {
  // A disabled body does not end the walk; one further up can still be found.
  for (Object* o = &c.GetObject(); o; o = o->GetTransform().Parent().Get()) {
    if (auto* body = o->GetComponent<Rigidbody>(); body && body->Enabled()) return o->Handle();
  }
  return {};
}

// The cheap test first: whether the ray meets the shape's bounds within reach.
bool RayMeetsBounds(const WorldShape& s, const Ray& ray, const glm::vec3& inverse, float reach) {
  // Narrows the stretch of the ray lying between the box's faces, axis by axis; once it is empty
  // the ray misses. Bounds from 2 to 4 seen from 0 along +x leave 2 to 4, so a reach of 1 fails.
  float tMin = 0, tMax = reach;
  for (int i = 0; i < 3; ++i) {
    // A ray that does not move along an axis must already lie between its faces. Multiplying would
    // give 0 times infinity, a NaN, for an origin exactly on a face.
    if (std::isinf(inverse[i])) {
      if (ray.origin[i] < s.boundsMin[i] || ray.origin[i] > s.boundsMax[i]) return false;
      continue;
    }
    float t1 = (s.boundsMin[i] - ray.origin[i]) * inverse[i];
    float t2 = (s.boundsMax[i] - ray.origin[i]) * inverse[i];
    // A ray going in the negative direction meets the upper face first.
    if (t1 > t2) std::swap(t1, t2);
    tMin = std::max(tMin, t1);
    tMax = std::min(tMax, t2);
    if (tMin > tMax) return false;
  }
  return true;
}

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) {
  // The hook holds this object's address, so the world must stay in place for as long as the
  // engine runs the hook.
  engine.AddPhaseHook(Phase::Physics, [this] { Step(); });
}

PhysicsWorld& PhysicsWorld::Of(Engine& engine) {
  return engine.Services().GetOrCreate<PhysicsWorld>([&] { return std::make_unique<PhysicsWorld>(engine); });
}

// Generations are unique across the process, so two of them name a pair of components.
std::uint64_t PhysicsWorld::Pair::Key() const {
  return (static_cast<std::uint64_t>(x.Handle().Id().generation) << 32) | y.Handle().Id().generation;
}

// The lower generation goes first, so two colliders give the same pair whichever was found first.
// Generations 12 and 7 give 7 in the key's upper half and 12 in the lower.
PhysicsWorld::Pair PhysicsWorld::MakePair(Collider& a, Collider& b) {
  if (a.Handle().Id().generation < b.Handle().Id().generation) return {Ref<Collider>(a), Ref<Collider>(b)};
  return {Ref<Collider>(b), Ref<Collider>(a)};
}

void PhysicsWorld::Add(Collider& c) {
  if (c.worldIndex_ >= 0) return;
  c.worldIndex_ = static_cast<int>(colliders_.size());
  colliders_.emplace_back(c);
}

void PhysicsWorld::Remove(Collider& c) {
  const int index = c.worldIndex_;
  if (index < 0) return;
  c.worldIndex_ = -1;
  // The last collider fills the gap, so removal does not shift the list: taking index 1 out of
  // four moves index 3 to 1. List order is therefore not kept.
  if (static_cast<size_t>(index) + 1 != colliders_.size()) {
    colliders_[index] = colliders_.back();
    if (Collider* moved = colliders_[index].Get()) moved->worldIndex_ = index;
  }
  colliders_.pop_back();

  std::vector<Pair> ended;
  for (const Pair& p : pairs_)
    if (p.x.Get() == &c || p.y.Get() == &c) ended.push_back(p);
  // The pairs leave the list before the exits are delivered, so a handler that calls back into
  // removal does not find and end them a second time.
  std::erase_if(pairs_, [&](const Pair& p) { return Holds(ended, p); });
  for (const Pair& p : ended) Deliver(p, true);
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& rayIn, float maxDistance, LayerMask layerMask,
                                                QueryTriggers triggers) const {
  const float len = glm::length(rayIn.direction);
  // Written as negated comparisons so that NaN lengths and distances are turned away too.
  if (!(len > 0) || !(maxDistance >= 0)) return std::nullopt;
  // With a unit direction, distances along the ray are world distances and compare directly with
  // maxDistance.
  const Ray ray{rayIn.origin, rayIn.direction / len};
  const glm::vec3 inverse = 1.0f / ray.direction;  // infinities on axes the ray does not move along
  std::optional<RaycastHit> best;
  float reach = maxDistance;
  // Shared by the whole query, so successive colliders under one parent have that parent's chain
  // checked once.
  Collider::ChainMemo memo;
  for (const Ref<Collider>& ref : colliders_) {
    Collider* c = ref.Get();
    if (!c) continue;
    if (!(layerMask & MaskOf(c->GetObject().Layer()))) continue;
    if (c->isTrigger && triggers == QueryTriggers::Ignore) continue;
    const WorldShape& shape = c->Shape(&memo);
    if (!RayMeetsBounds(shape, ray, inverse, reach)) continue;
    if (auto hit = RayHit(shape, ray, reach)) {
      // Each hit shortens the reach, so later colliders are only searched up to the nearest hit so
      // far, and more of them fail the bounds test.
      reach = hit->distance;
      best = RaycastHit{c, ray.GetPoint(hit->distance), hit->normal, hit->distance};
    }
  }
  return best;
}

void PhysicsWorld::Step() {
  // Every list is a member whose room the next step reuses: a step allocates nothing once the
  // lists have grown to the scene's size.
  live_.clear();
  triggers_.clear();
  bool stale = false;
  Collider::ChainMemo memo;
  for (const Ref<Collider>& ref : colliders_) {
    Collider* c = ref.Get();
    if (!c) {
      stale = true;
      continue;
    }
    // Indexes, not pointers, because the list may still move while it grows. The raw collider and
    // shape pointers inside it are used only before delivery starts.
    if (c->isTrigger) triggers_.push_back(live_.size());
    live_.push_back({c, &c->Shape(&memo), c->isTrigger, false, {}});
  }
  if (stale) {
    // A collider went without leaving (it never should): drop it and renumber the rest.
    std::erase_if(colliders_, [](const Ref<Collider>& r) { return !r; });
    for (size_t i = 0; i < colliders_.size(); ++i) colliders_[i]->worldIndex_ = static_cast<int>(i);
  }
  // The body is looked up only once an overlap is found, then kept in the entry for this step and
  // in the collider until the engine's structure version changes.
  auto bodyOf = [](Entry& e) -> ObjectHandle {
    if (!e.bodyKnown) {
      const Collider& c = *e.collider;
      const std::uint64_t version = c.GetEngine().StructureVersion();
      if (c.bodyVersion_ != version) {
        c.body_ = BodyOf(c);
        c.bodyVersion_ = version;
      }
      e.body = c.body_;
      e.bodyKnown = true;
    }
    return e.body;
  };

  now_.clear();  // in the order found: the order "stay" is delivered in
  for (size_t t : triggers_) {
    for (size_t j = 0; j < live_.size(); ++j) {
      // With triggers at 1 and 4, the pair is taken when t is 1 and skipped when t is 4. Plain
      // colliders are not in the trigger list, so they are tested at every j.
      if (j == t || (live_[j].trigger && j < t)) continue;  // two triggers pair once
      Entry& a = live_[t];
      Entry& b = live_[j];
      if (&a.collider->GetObject() == &b.collider->GetObject()) continue;
      if (!BoundsOverlap(*a.shape, *b.shape) || !Overlap(*a.shape, *b.shape)) continue;
      const ObjectHandle bodyA = bodyOf(a), bodyB = bodyOf(b);
      // At least one side needs a body, and colliders sharing one body do not trigger each other.
      if (!bodyA && !bodyB) continue;
      if (bodyA && bodyA == bodyB) continue;
      Pair p = MakePair(*a.collider, *b.collider);
      if (!Holds(now_, p)) now_.push_back(p);
    }
  }
  ended_.clear();
  // If the last step held AB and BC and this one finds AB and CD, then BC has ended, while AB and
  // CD are delivered as stays.
  for (const Pair& p : pairs_)
    if (!Holds(now_, p)) ended_.push_back(p);
  // Swapped in before delivery, because Deliver checks stays against this list and Remove takes
  // pairs out of it.
  pairs_.swap(now_);
  stays_.assign(pairs_.begin(), pairs_.end());  // handlers may end pairs while these are delivered
  endedNow_.swap(ended_);

  for (const Pair& p : stays_) Deliver(p, false);
  for (const Pair& p : endedNow_) Deliver(p, true);
}

bool PhysicsWorld::Holds(const std::vector<Pair>& pairs, const Pair& p) {
  return std::find(pairs.begin(), pairs.end(), p) != pairs.end();
}

// Tells each side about the other: first the listeners on its object in component order, then the
// collider's own stream. An exit needs only both colliders alive, since its pair has already left
// the list.
void PhysicsWorld::Deliver(const Pair& pair, bool exit) {
  // Handlers may disable or destroy colliders and so end pairs: check again after each call.
  auto current = [&] { return pair.x && pair.y && (exit || Holds(pairs_, pair)); };
  auto notify = [&](const Ref<Collider>& selfRef, const Ref<Collider>& otherRef) {
    if (!current()) return;
    const ObjectHandle objectHandle = selfRef->GetObjectHandle();
    for (size_t i = 0;; ++i) {
      // The object and its component count are read anew on each round, because a handler may
      // destroy the object or change its components.
      Object* o = objectHandle.Get();
      if (!o || i >= o->Components().size()) break;
      Component* comp = o->Components()[i].get();
      if (!comp->Created() || !comp->IsActiveAndEnabled()) continue;
      auto* listener = dynamic_cast<TriggerListener*>(comp);
      if (!listener) continue;
      Collider& other = *otherRef;
      const auto where = [&] { return fmt::format("{}.{}", comp->TypeName(), exit ? "OnTriggerExit" : "OnTriggerStay"); };
      GuardedLazy(where, [&] {
        if (exit)
          listener->OnTriggerExit(other);
        else
          listener->OnTriggerStay(other);
      });
      // Returning here also skips the stream below, so a stay whose pair ended in a listener is
      // not published afterwards.
      if (!current()) return;
    }
    if (exit)
      selfRef->exits_.OnNext(otherRef.Get());
    else
      selfRef->stays_.OnNext(otherRef.Get());
  };
  notify(pair.x, pair.y);
  // The check at the top of notify runs again, so this side hears nothing if the first side's
  // handlers ended the stay.
  notify(pair.y, pair.x);
}

}  // namespace engine
