#pragma once
// glTF 2.0 (binary .glb, or JSON with embedded data) into a ModelAsset: nodes, meshes (triangles,
// normals, the first UV set, four joint influences, blend shapes named by mesh.extras.targetNames),
// skins, base-colour materials (factor and texture) and animations (translation, rotation, scale
// and weights; linear, step and cubic spline). Everything is converted to the engine's frame
// (model_asset.h).
//
// A malformed or unsupported file gives null and an error naming the file, what is wrong and where
// in the document ("/meshes/0/primitives/1/attributes/POSITION"). Nothing outside the given bytes is
// read: a file naming external buffers or images is refused.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/model/model_asset.h"

namespace engine {

// Which reader parses the file. Any: the quick one for a plain binary file (plain_glb_reader.h),
// tinygltf for everything else. Plain or General: that one only, for comparing the two (Plain
// refuses a file it does not take).
enum class GltfReader { Any, Plain, General };

std::shared_ptr<const ModelAsset> LoadGltfModel(std::span<const std::uint8_t> bytes, const std::string& name,
                                                const std::string& file, std::string* error,
                                                GltfReader reader = GltfReader::Any);

}  // namespace engine
