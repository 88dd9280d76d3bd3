// Colliders keep their world shapes between physics steps and rebuild them only when a transform
// on the way up (or a field) changed. On the placed world of the first play, after each change
// below and a frame, every kept shape must be, bit for bit, the one computed afresh, and exactly
// the active enabled colliders must be in the physics world.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/loop/engine.h"
#include "platform/object/object.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "sim/host/app_host.h"
#include "sim/run/steady_states.h"
#include "support/temp_dir.h"

namespace {

using engine::Engine;
using engine::ObjectHandle;

template <class V>
bool SameBits(const V& a, const V& b) {
  return std::memcmp(&a, &b, sizeof(V)) == 0;
}

bool SameShape(const engine::WorldShape& a, const engine::WorldShape& b) {
  return a.kind == b.kind && SameBits(a.center, b.center) && SameBits(a.rotation, b.rotation) &&
         SameBits(a.halfExtents, b.halfExtents) && SameBits(a.radius, b.radius) && SameBits(a.a, b.a) &&
         SameBits(a.b, b.b) && SameBits(a.boundsMin, b.boundsMin) && SameBits(a.boundsMax, b.boundsMax);
}

// Every collider of the scene, active or not, with whether its kept shape is stale.
std::vector<std::string> Faults(Engine& e) {
  std::vector<std::string> faults;
  size_t live = 0;
  std::function<void(engine::Object&)> visit = [&](engine::Object& o) {
    for (auto& component : o.Components()) {
      auto* c = dynamic_cast<engine::Collider*>(component.get());
      if (!c || !c->Created() || c->GetObject().MarkedForDestroy()) continue;
      const bool active = c->IsActiveAndEnabled();
      if (c->InWorld() != active) faults.push_back(o.Path() + (active ? ": active, not in the world" : ": inactive, in the world"));
      if (!active) continue;
      ++live;
      engine::WorldShape fresh = c->ComputeWorldShape();
      fresh.ComputeBounds();
      if (!SameShape(c->Shape(), fresh)) faults.push_back(o.Path() + ": kept shape is stale");
    }
    for (ObjectHandle child : o.GetTransform().Children())
      if (engine::Object* x = child.Get()) visit(*x);
  };
  e.ForEachRootObject([&](engine::Object& root) { visit(root); });
  const size_t inWorld = engine::PhysicsWorld::Of(e).ColliderCount();
  if (inWorld != live) faults.push_back(std::to_string(inWorld) + " colliders in the world, " + std::to_string(live) + " live");
  return faults;
}

struct Change {
  const char* name;
  std::function<void(Engine&)> apply;
};

engine::Transform& At(Engine& e, const char* path) {
  ObjectHandle h = e.FindByPath(path);
  if (!h) throw std::runtime_error(std::string("no object ") + path);
  return h->GetTransform();
}

constexpr const char* kWorld = "Anchor/AR_World(Clone)";
constexpr const char* kChair = "Anchor/AR_World(Clone)/Chair";
constexpr const char* kTable = "Anchor/AR_World(Clone)/Table";
constexpr const char* kPortal = "Anchor/AR_World(Clone)/PortalWorld";
constexpr const char* kChairCollider = "Anchor/AR_World(Clone)/Chair/Collider";
constexpr const char* kModel = "Anchor/AR_World(Clone)/ElvarnCharacter/Charelvarn/Model";

TEST(KeptColliderShapes, FollowEveryChangeOnThePlacedWorld) {
  const sim::SteadyState* state = nullptr;
  for (const sim::SteadyState& s : sim::SteadyStates())
    if (s.name == "motion_menu") state = &s;
  ASSERT_TRUE(state);
  testing_support::TempDir dir;
  std::string error;
  auto run = sim::SteadyStateRun::Start(*state, dir.Path().string(), &error);
  ASSERT_TRUE(run) << error;
  Engine& e = run->Session().Host().Engine();
  // The table stands hidden until the story shows it.
  ASSERT_TRUE(e.FindByPath(kChair) && !e.FindByPath(kTable) && e.FindByPath(kPortal));

  // Applied in turn to the same world, each followed by a frame (the character keeps moving).
  const std::vector<Change> changes = {
      {"a frame in which the anchor is written its own pose", [](Engine&) {}},
      {"the anchor moved", [](Engine& e) { At(e, "Anchor").SetPosition(At(e, "Anchor").Position() + glm::vec3(0.3f, 0, 0)); }},
      {"the world turned", [](Engine& e) { At(e, kWorld).SetLocalEulerAngles({0, 35, 0}); }},
      {"the character's model moved", [](Engine& e) { At(e, kModel).SetLocalPosition({0.1f, 0.2f, 0}); }},
      {"a parent scaled", [](Engine& e) { At(e, kChair).SetLocalScale({1.5f, 0.5f, 1.0f}); }},
      {"moved and moved back in one frame",
       [](Engine& e) {
         engine::Transform& t = At(e, kPortal);
         const glm::vec3 was = t.LocalPosition();
         t.SetLocalPosition(was + glm::vec3(0, 1, 0));
         t.SetLocalPosition(was);
       }},
      {"a zero made negative zero",
       [](Engine& e) { At(e, kChair).SetLocalPosition(At(e, kChair).LocalPosition() * glm::vec3(1, -1, 1)); }},
      {"a collider's field", [](Engine& e) { e.FindByPath(kChairCollider)->GetComponent<engine::BoxCollider>()->size = {2, 1, 1}; }},
      {"an inactive object activated and moved",
       [](Engine& e) {
         At(e, kWorld).Find("Table")->SetActive(true);
         At(e, kTable).SetLocalPosition({0.2f, 0, 0.4f});
       }},
      {"a collider re-parented", [](Engine& e) { At(e, kChairCollider).SetParent(e.FindByPath(kTable)); }},
      {"a collider added", [](Engine& e) { e.FindByPath(kPortal)->AddComponent<engine::BoxCollider>().center = {0, 2, 0}; }},
      {"an object deactivated", [](Engine& e) { e.FindByPath(kTable)->SetActive(false); }},
      {"a collider disabled",
       [](Engine& e) { e.FindByPath(std::string(kPortal) + "/PortalFrame/PostL")->GetComponent<engine::BoxCollider>()->SetEnabled(false); }},
      {"an object destroyed", [](Engine& e) { e.Destroy(e.FindByPath(kPortal)); }},
  };
  EXPECT_EQ(Faults(e), std::vector<std::string>{});
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    change.apply(e);
    run->Step();
    EXPECT_EQ(Faults(e), std::vector<std::string>{});
    // A second frame with nothing changed: the kept shapes are reused, and must still hold.
    run->Step();
    EXPECT_EQ(Faults(e), std::vector<std::string>{});
  }
}

}  // namespace
