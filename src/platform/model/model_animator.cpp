/*
 * Moves poses between a flat ModelPose and the live scene objects. Bind supplies the model and two
 * lists indexed by node; until then lookups give empty handles and Capture does nothing. Capture
 * and Apply mirror each other, walking the nodes and skipping objects or renderers that are gone.
 */
#include "platform/model/model_animator.h"

#include "platform/model/model_asset.h"
#include "platform/model/model_pose.h"
#include "platform/object/transform.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace engine {

void ModelAnimator::Bind(std::shared_ptr<const ModelAsset> model, std::vector<ObjectHandle> nodes,
                         std::vector<Ref<SkinnedMeshRenderer>> morphers) {
  model_ = std::move(model);
  nodes_ = std::move(nodes);
  morphers_ = std::move(morphers);
  // Keeps both lists the same length, so the loops below can index morphers_ with any valid node
  // index.
  morphers_.resize(nodes_.size());
}

ObjectHandle ModelAnimator::Node(int index) const {
  // Also takes the -1 that the model's FindNode gives for an unknown name.
  if (index < 0 || static_cast<size_t>(index) >= nodes_.size()) return {};
  return nodes_[static_cast<size_t>(index)];
}

ObjectHandle ModelAnimator::FindNode(std::string_view name) const {
  return model_ ? Node(model_->FindNode(name)) : ObjectHandle();
}

void ModelAnimator::Capture(ModelPose& pose) const {
  if (!model_) return;
  // Otherwise the pose is reused as it is, and entries whose object is gone keep their earlier
  // values.
  if (pose.nodes.size() != model_->nodes.size()) pose.Reset(*model_);
  for (size_t i = 0; i < nodes_.size() && i < pose.nodes.size(); ++i) {
    if (const Object* o = nodes_[i].Get()) {
      const Transform& t = o->GetTransform();
      pose.nodes[i] = {t.LocalPosition(), t.LocalRotation(), t.LocalScale()};
    }
    const int at = pose.weightOffset[i];
    const SkinnedMeshRenderer* r = morphers_[i].Get();
    if (at < 0 || !r) continue;
    // Bounded by the renderer's shape count and by the pose's array, as the two may differ. Pose
    // weights are fractions of kMaxBlendShapeWeight.
    for (int k = 0; k < r->BlendShapeCount() && static_cast<size_t>(at + k) < pose.weights.size(); ++k)
      pose.weights[static_cast<size_t>(at + k)] =
          r->GetAnimatedBlendShapeWeight(k) / SkinnedMeshRenderer::kMaxBlendShapeWeight;
  }
}

void ModelAnimator::Apply(const ModelPose& pose) const {
  for (size_t i = 0; i < nodes_.size() && i < pose.nodes.size(); ++i) {
    if (Object* o = nodes_[i].Get()) {
      Transform& t = o->GetTransform();
      const NodePose& p = pose.nodes[i];
      // Unchanged values keep the transform's stamp, so cached world poses stay good.
      if (t.LocalPosition() != p.position) t.SetLocalPosition(p.position);
      if (t.LocalRotation() != p.rotation) t.SetLocalRotation(p.rotation);
      if (t.LocalScale() != p.scale) t.SetLocalScale(p.scale);
    }
    // A negative offset marks a node without weights in the pose.
    const int at = pose.weightOffset[i];
    SkinnedMeshRenderer* r = morphers_[i].Get();
    if (at < 0 || !r) continue;
    for (int k = 0; k < r->BlendShapeCount() && static_cast<size_t>(at + k) < pose.weights.size(); ++k)
      r->SetAnimatedBlendShapeWeight(k, pose.weights[static_cast<size_t>(at + k)] * SkinnedMeshRenderer::kMaxBlendShapeWeight);
  }
}

}  // namespace engine
