/*
 * Builds the scene objects for a model in two passes. The first walks the node tree and creates
 * posed objects, recording each handle and path under its node index; the second adds renderers
 * and links skins to their joints. The animator on the parent then takes over the handles.
 */
#include "platform/model/model_builder.h"

#include "platform/loop/engine.h"
#include "platform/model/model_animator.h"
#include "platform/model/model_asset.h"
#include "platform/render/mesh_geometry.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace engine {

ModelAnimator& BuildModel(Engine& engine, const std::shared_ptr<const ModelAsset>& model, Object& parent,
                          const std::function<void(const std::string& path, Object& object)>& onNode) {
  std::vector<ObjectHandle> objects(model->nodes.size());
  std::vector<std::string> paths(model->nodes.size());
  // Parents before children: walk from the roots.
  std::vector<int> stack(model->roots.rbegin(), model->roots.rend());
  while (!stack.empty()) {
    const int index = stack.back();
    stack.pop_back();
    const ModelNode& node = model->nodes[static_cast<size_t>(index)];
    const bool root = node.parent < 0;
    ObjectHandle under = root ? parent.Handle() : objects[static_cast<size_t>(node.parent)];
    ObjectHandle h = engine.CreateObject(node.name, under);
    Object& o = *h.Get();
    o.SetLayer(parent.Layer());
    o.GetTransform().SetLocalPosition(node.position);
    o.GetTransform().SetLocalRotation(node.rotation);
    o.GetTransform().SetLocalScale(node.scale);
    objects[static_cast<size_t>(index)] = h;
    paths[static_cast<size_t>(index)] = root ? node.name : paths[static_cast<size_t>(node.parent)] + "/" + node.name;
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) stack.push_back(*it);
  }
  // A separate pass, because a skin may name joints anywhere in the tree and their objects must
  // exist by then.
  std::vector<Ref<SkinnedMeshRenderer>> morphers(model->nodes.size());
  for (size_t i = 0; i < model->nodes.size(); ++i) {
    const ModelNode& node = model->nodes[i];
    Object* o = objects[i].Get();
    // A node not reachable from the roots has no object, so its handle is still empty.
    if (!o || node.mesh < 0) continue;
    const ModelMesh& mesh = model->meshes[static_cast<size_t>(node.mesh)];
    const bool skinned = node.skin >= 0 && mesh.geometry->skinned;
    Renderer* renderer;
    if (skinned || mesh.geometry->BlendShapeCount() > 0) {
      auto& r = o->AddComponent<SkinnedMeshRenderer>();
      r.SetBlendShapeCount(mesh.geometry->BlendShapeCount());
      for (size_t k = 0; k < mesh.defaultWeights.size(); ++k)
        r.SetAnimatedBlendShapeWeight(static_cast<int>(k), mesh.defaultWeights[k] * SkinnedMeshRenderer::kMaxBlendShapeWeight);
      if (skinned) {
        const ModelSkin& skin = model->skins[static_cast<size_t>(node.skin)];
        // One bone per joint, in the skin's order, so that bones and inverseBind match by index.
        for (int j : skin.joints) r.bones.push_back(objects[static_cast<size_t>(j)]);
        r.inverseBind = skin.inverseBind;
      }
      morphers[i] = Ref<SkinnedMeshRenderer>(&r);
      renderer = &r;
    } else {
      renderer = &o->AddComponent<MeshRenderer>();
    }
    renderer->geometry = mesh.geometry;
    renderer->SetSharedMaterials({mesh.materials.begin(), mesh.materials.end()});
  }
  auto& animator = parent.AddComponent<ModelAnimator>();
  // Runs in node index order, not tree order, once renderers are in place. The animator exists by
  // now but is not yet bound.
  if (onNode)
    for (size_t i = 0; i < objects.size(); ++i)
      if (Object* o = objects[i].Get()) onNode(paths[i], *o);
  // Comes last because it moves the handles out of objects, which the callback loop still reads.
  animator.Bind(model, std::move(objects), std::move(morphers));
  return animator;
}

}  // namespace engine
