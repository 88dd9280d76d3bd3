/*
 * Adapts the resources cache to the AssetSource interface: loads are passed on to Resources, while
 * the question whether a template exists goes to a function given at construction.
 */
#pragma once
// Content files name assets by resource path; this serves them from the resources cache.
#include <functional>
#include <string>

#include "platform/content/field_node.h"

namespace engine {

class Resources;

class ResourceAssetSource : public AssetSource {
 public:
  ResourceAssetSource(Resources& resources, std::function<bool(const std::string&)> templateExists)
      : resources_(resources), templateExists_(std::move(templateExists)) {}

  std::shared_ptr<Texture> LoadTexture(const std::string& path, std::string* error) override;
  std::shared_ptr<Sprite> LoadSprite(const std::string& path, std::string* error) override;
  std::shared_ptr<AudioClip> LoadAudio(const std::string& path, std::string* error) override;
  std::shared_ptr<const ModelAsset> LoadModel(const std::string& path, std::string* error) override;
  // An unset function answers false here, where calling it would throw std::bad_function_call.
  bool TemplateExists(const std::string& name) const override { return templateExists_ && templateExists_(name); }

 private:
  // Held by reference, so it must outlive this source.
  Resources& resources_;
  std::function<bool(const std::string&)> templateExists_;
};

}  // namespace engine
