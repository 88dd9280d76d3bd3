#pragma once
// A model in the scene: one object per node under `parent` (named as the node, on the parent's
// layer, posed as the file poses it), a MeshRenderer on each rigid mesh node, a SkinnedMeshRenderer
// on each skinned or morphing one (its bones the joint objects), each with the model's materials,
// and a ModelAnimator on `parent`. Joints are plain objects, so colliders and effects can ride on
// them.
#include <functional>
#include <memory>
#include <string>

namespace engine {

class Engine;
class Object;
class ModelAnimator;
struct ModelAsset;

// `onNode` (optional) hears of every object made, with its path below `parent` ("root/hips").
ModelAnimator& BuildModel(Engine& engine, const std::shared_ptr<const ModelAsset>& model, Object& parent,
                          const std::function<void(const std::string& path, Object& object)>& onNode = {});

}  // namespace engine
