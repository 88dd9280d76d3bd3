#include "platform/render/scene_world.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "platform/render/frame_description.h"
#include "platform/render/mesh_geometry.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_space.h"
#include "platform/render/renderer.h"
#include "platform/render/scene_material.h"
#include "platform/render/scene_walk.h"
#include "platform/render/shader_globals.h"
#include "platform/render/skinned_mesh_renderer.h"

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

// Joint matrices of a skinned renderer, appended to the frame's list: mesh space to mesh space,
// so that the draw's model matrix (its own object) places the skinned mesh as the joints do.
int AddJoints(const SkinnedMeshRenderer& r, const glm::mat4& model, FrameDescription& out) {
  const size_t count = std::min(r.bones.size(), r.inverseBind.size());
  if (count == 0) return 0;
  const glm::mat4 meshFromWorld = glm::inverse(model);
  for (size_t j = 0; j < count; ++j) {
    const Object* bone = r.bones[j].Get();
    if (!bone) {
      out.joints.push_back(glm::mat4(1.0f));  // a lost joint leaves its vertices in the bind pose
      continue;
    }
    out.joints.push_back(meshFromWorld * RenderSpaceModel(bone->GetTransform().LocalToWorld()) * r.inverseBind[j]);
  }
  return static_cast<int>(count);
}

void AddRenderer(const Renderer& r, const ShaderGlobals& globals, FrameDescription& out) {
  const Object& o = r.GetObject();
  const glm::mat4 localToWorld = o.GetTransform().LocalToWorld();
  const glm::mat4 model = RenderSpaceModel(localToWorld);
  // Mesh space is the engine's object space mirrored in z (see render_space.h).
  const glm::mat4 dissolveSpace =
      MirrorZColumns(DissolveRoot(o).GetTransform().WorldToLocal() * localToWorld);
  const std::vector<MaterialAsset>& materials = r.SharedMaterials();
  if (!r.geometry) {
    for (const MaterialAsset& material : materials) {
      if (!material) continue;
      MeshDraw d;
      d.mesh = static_cast<MeshKind>(r.mesh);
      d.model = model;
      d.material = DrawMaterialOf(*material, globals);
      d.material.dissolveSpace = dissolveSpace;
      out.world.push_back(std::move(d));
    }
    return;
  }
  // A model mesh: submesh i with material i.
  const auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(&r);
  const int firstJoint = static_cast<int>(out.joints.size());
  const int jointCount = skinned ? AddJoints(*skinned, model, out) : 0;
  std::array<float, 4> weights{};
  if (skinned)
    for (int k = 0; k < kMaxBlendShapes; ++k)
      weights[static_cast<size_t>(k)] = skinned->DrawnBlendShapeWeight(k) / SkinnedMeshRenderer::kMaxBlendShapeWeight;
  const size_t submeshes = std::min(r.geometry->submeshes.size(), materials.size());
  for (size_t i = 0; i < submeshes; ++i) {
    if (!materials[i]) continue;
    MeshDraw d;
    d.model = model;
    d.material = DrawMaterialOf(*materials[i], globals);
    d.material.dissolveSpace = dissolveSpace;
    d.geometry = r.geometry;
    d.submesh = static_cast<int>(i);
    d.firstJoint = firstJoint;
    d.jointCount = jointCount;
    d.blendShapeWeights = weights;
    out.world.push_back(std::move(d));
  }
}

// Into the frame's `clouds`-th cloud, whose lists are kept from the frames before (refilled, not
// rebuilt, so a steady frame allocates nothing).
void AddParticles(const ParticleSystem& system, const WorldView& camera, FrameDescription& out, size_t& clouds) {
  const std::vector<Particle>& particles = system.Particles();
  if (particles.empty()) return;
  if (out.points.size() <= clouds) out.points.emplace_back();
  PointsDraw& cloud = out.points[clouds++];
  cloud.points.clear();
  cloud.colors.clear();
  cloud.color = glm::vec4(1.0f);
  for (const Particle& p : particles) {
    cloud.points.push_back(RenderSpacePoint(p.position));
    cloud.colors.push_back(p.color.Vec());
  }
  // One size for the system: its particles' size as seen at the emitter's distance.
  const glm::vec3 at = system.GetTransform().Position();
  const float depth = std::max(glm::dot(at - camera.position, camera.forward), 0.05f);
  cloud.sizePixels = std::clamp(particles.front().size * camera.pixelsPerUnitAtOneMetre / depth,
                                kMinPointPixels, kMaxPointPixels);
}

}  // namespace

void DescribeWorld(Engine& engine, const WorldView& camera, FrameDescription& out) {
  const ShaderGlobals& globals = ShaderGlobals::Of(engine);
  size_t clouds = 0;
  ForEachActiveObject(engine, [&](const Object& o) {
    const bool drawnLayer = (camera.cullingMask & MaskOf(o.Layer())) != 0;
    for (const auto& c : o.Components()) {
      if (!c->Enabled()) continue;
      if (auto* r = dynamic_cast<const Renderer*>(c.get())) {
        if (drawnLayer) AddRenderer(*r, globals, out);
      } else if (auto* p = dynamic_cast<const ParticleSystem*>(c.get())) {
        if (drawnLayer && !PlacementOf(o).root) AddParticles(*p, camera, out, clouds);
      }
    }
  });
  out.points.resize(clouds);
}

}  // namespace engine
