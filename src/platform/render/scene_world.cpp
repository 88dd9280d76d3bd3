#include "platform/render/scene_world.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "platform/render/frame_description.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_space.h"
#include "platform/render/renderer.h"
#include "platform/render/scene_material.h"
#include "platform/render/scene_walk.h"
#include "platform/render/shader_globals.h"

namespace engine {
namespace {

constexpr float kMinPointPixels = 1;
constexpr float kMaxPointPixels = 64;

// A character is a tree of meshes on one layer: the cut of its dissolve sweeps the whole tree in the
// space of the highest object of that layer on the way up, from its feet (y = 0) to its head.
const Object& DissolveRoot(const Object& o) {
  const Object* root = &o;
  for (const Object* p = o.GetTransform().Parent().Get(); p && p->Layer() == o.Layer();
       p = p->GetTransform().Parent().Get())
    root = p;
  return *root;
}

void AddRenderer(const Renderer& r, const ShaderGlobals& globals, FrameDescription& out) {
  const Object& o = r.GetObject();
  const glm::mat4 localToWorld = o.GetTransform().LocalToWorld();
  const glm::mat4 model = RenderSpaceModel(localToWorld);
  // Mesh space is the engine's object space mirrored in z (see render_space.h).
  const glm::mat4 dissolveSpace =
      MirrorZColumns(DissolveRoot(o).GetTransform().WorldToLocal() * localToWorld);
  for (const MaterialAsset& material : r.SharedMaterials()) {
    if (!material) continue;
    MeshDraw d;
    d.mesh = static_cast<MeshKind>(r.mesh);
    d.model = model;
    d.material = DrawMaterialOf(*material, globals);
    d.material.dissolveSpace = dissolveSpace;
    out.world.push_back(std::move(d));
  }
}

void AddParticles(const ParticleSystem& system, const WorldView& camera, FrameDescription& out) {
  const std::vector<Particle>& particles = system.Particles();
  if (particles.empty()) return;
  PointsDraw cloud;
  cloud.points.reserve(particles.size());
  cloud.colors.reserve(particles.size());
  for (const Particle& p : particles) {
    cloud.points.push_back(RenderSpacePoint(p.position));
    cloud.colors.push_back(p.color.Vec());
  }
  // One size for the system: its particles' size as seen at the emitter's distance.
  const glm::vec3 at = system.GetTransform().Position();
  const float depth = std::max(glm::dot(at - camera.position, camera.forward), 0.05f);
  cloud.sizePixels = std::clamp(particles.front().size * camera.pixelsPerUnitAtOneMetre / depth,
                                kMinPointPixels, kMaxPointPixels);
  out.points.push_back(std::move(cloud));
}

}  // namespace

void DescribeWorld(Engine& engine, const WorldView& camera, FrameDescription& out) {
  const ShaderGlobals& globals = ShaderGlobals::Of(engine);
  ForEachActiveObject(engine, [&](const Object& o) {
    const bool drawnLayer = (camera.cullingMask & MaskOf(o.Layer())) != 0;
    for (const auto& c : o.Components()) {
      if (!c->Enabled()) continue;
      if (auto* r = dynamic_cast<const Renderer*>(c.get())) {
        if (drawnLayer) AddRenderer(*r, globals, out);
      } else if (auto* p = dynamic_cast<const ParticleSystem*>(c.get())) {
        if (drawnLayer && !PlacementOf(o).root) AddParticles(*p, camera, out);
      }
    }
  });
}

}  // namespace engine
