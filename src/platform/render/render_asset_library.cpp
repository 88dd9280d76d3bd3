/*
 * Loads materials and profiles from JSON resources and shares each one while it is in use. Both
 * public loaders call Load with their own cache and inline decoder. Load returns a living cached
 * asset or else reads the JSON, decodes it with a TextureSource for the textures it names, and
 * caches the result. Any recorded problem rejects the whole asset, with DescribeProblems writing
 * the message. Callers must pass a non-null error, since failures write through it.
 */
#include "platform/render/render_asset_library.h"

#include <fmt/format.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/content/json_lines.h"
#include "platform/render/material.h"
#include "platform/render/post_process_profile.h"
#include "platform/render/render_asset_codecs.h"
#include "platform/resources/json_asset.h"
#include "platform/resources/resources.h"

namespace engine {
namespace {

// Textures named inside an asset file come from the same resources.
class TextureSource : public AssetSource {
 public:
  explicit TextureSource(Resources& r) : resources_(r) {}
  // A failed load is passed on as text, which the field decoder can then report against the node
  // naming the texture.
  std::shared_ptr<Texture> LoadTexture(const std::string& path, std::string* error) override {
    auto result = resources_.TryLoadTexture(path);
    if (!result) *error = result.error;
    return result.asset;
  }
  std::shared_ptr<Sprite> LoadSprite(const std::string& path, std::string* error) override {
    auto result = resources_.TryLoadSprite(path);
    if (!result) *error = result.error;
    return result.asset;
  }
  std::shared_ptr<AudioClip> LoadAudio(const std::string& path, std::string* error) override {
    *error = fmt::format("\"{}\": asset files name no audio", path);
    return nullptr;
  }
  bool TemplateExists(const std::string&) const override { return false; }

 private:
  Resources& resources_;
};

// "file:line: pointer: message" for each problem, as content files report theirs.
std::string DescribeProblems(const std::filesystem::path& file, const DecodeContext& ctx) {
  // Problems carry only a JSON pointer, so the file is read again as text to find the line for
  // each. Several are joined with "; ", and the document root's empty pointer is shown as "/".
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const JsonLines lines(text);
  std::string all;
  for (const auto& p : ctx.Problems())
    all += fmt::format("{}{}:{}: {}: {}", all.empty() ? "" : "; ", file.string(), lines.LineOf(p.pointer),
                       p.pointer.empty() ? "/" : p.pointer, p.message);
  return all;
}

}  // namespace

RenderAssetLibrary::RenderAssetLibrary(Resources& resources) : resources_(resources) {}
RenderAssetLibrary::~RenderAssetLibrary() = default;

template <class T, class DecodeFn>
std::shared_ptr<T> RenderAssetLibrary::Load(std::map<std::string, std::weak_ptr<T>, std::less<>>& cache,
                                            const std::string& path, std::string* error, DecodeFn decode) {
  // An entry may outlive its asset, so finding the path is not enough: lock must also succeed.
  // Otherwise the file is read again.
  if (auto it = cache.find(path); it != cache.end()) {
    if (auto alive = it->second.lock()) return alive;
  }
  auto json = resources_.TryLoadJson(path);
  if (!json) {
    *error = json.error;
    return nullptr;
  }
  // Field decoders read ordered documents.
  const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(json.asset->Json().dump());
  TextureSource textures(resources_);
  // The context and the nodes refer to textures and doc, so both locals must last until decoding
  // and error reporting are done.
  DecodeContext ctx(json.asset->File().string(), &textures);
  auto asset = std::make_shared<T>();
  decode(FieldNode(&doc, ""), *asset, ctx);
  // The recorded problems decide, not the decoder's result. Returning before the cache is written
  // means a failed path is tried afresh next time.
  if (!ctx.Problems().empty()) {
    *error = DescribeProblems(json.asset->File(), ctx);
    return nullptr;
  }
  // Gives an unnamed asset its path as a name, which Encode then shows.
  if (asset->name.empty()) asset->name = path;
  // Only a weak reference is kept, so the cache does not keep the asset alive. Assigning by key
  // also replaces an expired entry.
  cache[path] = asset;
  return asset;
}

std::shared_ptr<Material> RenderAssetLibrary::LoadMaterial(const std::string& path, std::string* error) {
  return Load(materials_, path, error, DecodeMaterialObject);
}

std::shared_ptr<PostProcessProfile> RenderAssetLibrary::LoadPostProcessProfile(const std::string& path,
                                                                               std::string* error) {
  return Load(profiles_, path, error, DecodeProfileObject);
}

}  // namespace engine
