/*
 * Turns a LoadResult from Resources into a pointer that is null on failure, with the reason
 * written to `error`. It goes through the TryLoad methods, which log nothing, so reporting a
 * failure is left to the caller.
 */
#include "platform/resources/resource_asset_source.h"

#include "platform/audio/audio_clip.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/resources/resources.h"

namespace engine {
namespace {
template <class T>
std::shared_ptr<T> Take(LoadResult<T> r, std::string* error) {
  // `error` may be null, and on success it keeps whatever it held before.
  if (!r && error) *error = r.error;
  return r.asset;
}
}  // namespace

std::shared_ptr<Texture> ResourceAssetSource::LoadTexture(const std::string& path, std::string* error) {
  return Take(resources_.TryLoadTexture(path), error);
}
std::shared_ptr<Sprite> ResourceAssetSource::LoadSprite(const std::string& path, std::string* error) {
  return Take(resources_.TryLoadSprite(path), error);
}
std::shared_ptr<AudioClip> ResourceAssetSource::LoadAudio(const std::string& path, std::string* error) {
  return Take(resources_.TryLoadAudio(path), error);
}
std::shared_ptr<const ModelAsset> ResourceAssetSource::LoadModel(const std::string& path, std::string* error) {
  return Take(resources_.TryLoadModel(path), error);
}

}  // namespace engine
