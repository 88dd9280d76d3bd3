#pragma once
// The root of a model built into the scene (model_builder.h): knows the model, the object made
// for each of its nodes and the renderers whose blend shapes animations move. Reads and writes
// whole poses, which is how timelines play the model's clips.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/object/component.h"
#include "platform/object/handle.h"

namespace engine {

struct ModelAsset;
struct ModelPose;
class SkinnedMeshRenderer;

class ModelAnimator : public Component {
 public:
  void Bind(std::shared_ptr<const ModelAsset> model, std::vector<ObjectHandle> nodes,
            std::vector<Ref<SkinnedMeshRenderer>> morphers);

  const std::shared_ptr<const ModelAsset>& Model() const { return model_; }
  // The object made for a node (by index or name); empty when gone or unknown.
  ObjectHandle Node(int index) const;
  ObjectHandle FindNode(std::string_view name) const;

  // The objects' current local poses and animated blend shape weights. `pose` is sized to the model.
  void Capture(ModelPose& pose) const;
  // Writes the pose to the objects (those still there) and the weights to the renderers.
  void Apply(const ModelPose& pose) const;

 private:
  std::shared_ptr<const ModelAsset> model_;
  std::vector<ObjectHandle> nodes_;
  std::vector<Ref<SkinnedMeshRenderer>> morphers_;  // per node; empty where the node has no blend shapes
};

}  // namespace engine
