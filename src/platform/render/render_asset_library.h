#pragma once
// Material and post-processing profile assets read from JSON resources: "MATERIAL/Elvarn_Body" is
// content/MATERIAL/Elvarn_Body.json, holding the inline form that render_asset_codecs.h shows.
// A loaded asset is shared while anything holds it; once nothing does, the next load reads it anew.
#include <map>
#include <memory>
#include <string>

#include "platform/render/render_asset_source.h"

namespace engine {

class Resources;

class RenderAssetLibrary : public RenderAssetSource {
 public:
  explicit RenderAssetLibrary(Resources& resources);
  ~RenderAssetLibrary() override;

  std::shared_ptr<Material> LoadMaterial(const std::string& path, std::string* error) override;
  std::shared_ptr<PostProcessProfile> LoadPostProcessProfile(const std::string& path,
                                                             std::string* error) override;

 private:
  template <class T, class DecodeFn>
  std::shared_ptr<T> Load(std::map<std::string, std::weak_ptr<T>, std::less<>>& cache,
                          const std::string& path, std::string* error, DecodeFn decode);

  Resources& resources_;
  std::map<std::string, std::weak_ptr<Material>, std::less<>> materials_;
  std::map<std::string, std::weak_ptr<PostProcessProfile>, std::less<>> profiles_;
};

}  // namespace engine
