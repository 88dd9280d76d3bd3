// Ray casts and the trigger pass over a placed world of 200 colliders: boxes, spheres and capsules
// under turned and scaled parents, three levels deep, as the AR world's props sit. The target is
// under 5 microseconds for one ray cast (the camera ray runs every frame, the touch rays on taps).
#include <benchmark/benchmark.h>

#include <random>

#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/object/layers.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

namespace {

enum class Motion { Nothing, Camera, World };

// 200 colliders in 20 groups of 10, the groups turned and scaled, on the world's layers.
void BuildWorld(engine::Engine& e) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> spread(-4, 4), size(0.1f, 0.6f), angle(0, 360);
  engine::ObjectHandle root = e.CreateObject("AR_World(Clone)");
  root->GetTransform().SetLocalPosition({0, -1, 6});
  root->GetTransform().SetLocalScale(glm::vec3(0.8f));
  for (int g = 0; g < 20; ++g) {
    engine::ObjectHandle group = e.CreateObject("group", root);
    group->GetTransform().SetLocalPosition({spread(rng), spread(rng) * 0.25f, spread(rng)});
    group->GetTransform().SetLocalEulerAngles({0, angle(rng), 0});
    for (int i = 0; i < 10; ++i) {
      engine::ObjectHandle h = e.CreateObject("prop", group);
      h->SetLayer(i % 3 == 0 ? engine::kLayerARVelkin : engine::kLayerARWorld);
      h->GetTransform().SetLocalPosition({spread(rng) * 0.3f, spread(rng) * 0.3f, spread(rng) * 0.3f});
      h->GetTransform().SetLocalEulerAngles({angle(rng), angle(rng), 0});
      switch (i % 3) {
        case 0:
          h->AddComponent<engine::SphereCollider>().radius = size(rng);
          break;
        case 1:
          h->AddComponent<engine::BoxCollider>().size = {size(rng), size(rng), size(rng)};
          break;
        case 2: {
          auto& c = h->AddComponent<engine::CapsuleCollider>();
          c.radius = size(rng) * 0.5f;
          c.height = size(rng) * 3;
          break;
        }
      }
    }
  }
}

void BM_Raycast200Colliders(benchmark::State& state) {
  engine::Log::ClearSinks();
  engine::Engine e;
  BuildWorld(e);
  // Rays from the camera's place fanning over the world, so hits and misses both occur.
  std::vector<engine::Ray> rays;
  for (int i = 0; i < 64; ++i) {
    const float x = (i % 8 - 3.5f) * 0.12f, y = (i / 8 - 3.5f) * 0.08f;
    rays.push_back({{0, 0.2f, 0}, glm::normalize(glm::vec3(x, y, 1))});
  }
  const engine::LayerMask mask =
      state.range(0) ? engine::MaskOf(engine::kLayerARVelkin) : engine::kDefaultRaycastLayers;
  // What moves between casts: nothing, the camera (every AR frame), or the world itself.
  const Motion motion = static_cast<Motion>(state.range(1));
  engine::ObjectHandle camera = e.CreateObject("AR Camera");
  engine::Transform& moved =
      motion == Motion::World ? e.FindByPath("AR_World(Clone)")->GetTransform() : camera->GetTransform();
  size_t i = 0;
  int hits = 0;
  for (auto _ : state) {
    if (motion != Motion::Nothing) moved.SetLocalPosition(moved.LocalPosition() + glm::vec3(0, 1e-6f, 0));
    auto hit = engine::Physics::Raycast(rays[i++ & 63], 100.0f, mask);
    hits += hit.has_value();
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit_rate"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Raycast200Colliders)
    ->ArgNames({"velkin_only", "moving"})
    ->ArgsProduct({{0, 1},
                   {static_cast<int>(Motion::Nothing), static_cast<int>(Motion::Camera),
                    static_cast<int>(Motion::World)}});

// The physics phase with the camera's trigger volume among the 200.
void BM_TriggerPass200Colliders(benchmark::State& state) {
  engine::Log::ClearSinks();
  engine::Engine e;
  BuildWorld(e);
  engine::ObjectHandle camera = e.CreateObject("AR Camera");
  camera->AddComponent<engine::Rigidbody>();
  auto& volume = camera->AddComponent<engine::SphereCollider>();
  volume.isTrigger = true;
  volume.radius = 0.05f;
  engine::PhysicsWorld& world = engine::PhysicsWorld::Of(e);
  for (auto _ : state) world.Step();
}
BENCHMARK(BM_TriggerPass200Colliders);

}  // namespace
