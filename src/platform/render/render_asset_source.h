#pragma once
// Loads the render assets that content fields name by resource path ("MATERIAL/Elvarn_Body",
// "POSTPROCESS/Inside"). An AssetSource that also implements this interface lets scene and template
// files share assets by path; RenderAssetLibrary is the implementation over Resources.
#include <memory>
#include <string>

namespace engine {

class Material;
struct PostProcessProfile;

class RenderAssetSource {
 public:
  virtual ~RenderAssetSource() = default;
  // The same object for the same path while anything holds it; null with `error` set when the
  // asset cannot be loaded.
  virtual std::shared_ptr<Material> LoadMaterial(const std::string& path, std::string* error) = 0;
  virtual std::shared_ptr<PostProcessProfile> LoadPostProcessProfile(const std::string& path,
                                                                     std::string* error) = 0;
};

}  // namespace engine
