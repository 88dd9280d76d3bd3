#pragma once
// Assets loaded by resource path from the content root, kept resident until released.
//
//   Load...     the asset, or null after logging the error (Log::Error names the file)
//   TryLoad...  the asset or the error text, without logging (the content check reports it)
//   Release     drop one asset from the cache; holders keep theirs, the next load reads the file anew
//   ReleaseUnused  drop every asset that nothing outside the cache holds
//
// Paths carry no extension; each kind tries its own in order: audio .wav, .ogg, .flac; pictures
// .png; JSON .json; models .glb, .gltf. Loading a resident asset returns that same asset. Failed loads are not cached,
// so a fixed file loads on the next try. A path that could leave the content root is refused,
// and so is a file whose links resolve outside it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/content_problem.h"
#include "platform/resources/file_bytes.h"
#include "platform/resources/load_result.h"
#include "platform/resources/resource_cache.h"

namespace engine {

struct AudioClip;
struct Texture;
struct Sprite;
class JsonAsset;
struct ModelAsset;
class TimelineAsset;
struct JsonParseError;

class Resources {
 public:
  explicit Resources(std::filesystem::path contentRoot);
  ~Resources();
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  const std::filesystem::path& Root() const { return root_; }

  LoadResult<AudioClip> TryLoadAudio(std::string_view path);
  LoadResult<Texture> TryLoadTexture(std::string_view path);
  // A sprite over the whole picture; its texture is the one TryLoadTexture gives for the path.
  LoadResult<Sprite> TryLoadSprite(std::string_view path);
  LoadResult<const JsonAsset> TryLoadJson(std::string_view path);
  // A glTF 2.0 model ("MODEL/elvarn"); the error names the file, what is wrong and where.
  LoadResult<const ModelAsset> TryLoadModel(std::string_view path);
  // A timeline ("TIMELINE/Sleep", a JSON file), or null when there is none or it is not JSON or
  // not a usable timeline; its problems are added, not logged. The cache keeps the document read
  // (resident like a JSON document: only the cache holds it), and every load, of a resident one
  // too, gives an asset of its own with the document's problems again.
  std::shared_ptr<const TimelineAsset> TryLoadTimeline(std::string_view path, std::vector<ContentProblem>& problems);

  std::shared_ptr<AudioClip> LoadAudio(std::string_view path);
  std::shared_ptr<Texture> LoadTexture(std::string_view path);
  std::shared_ptr<Sprite> LoadSprite(std::string_view path);
  std::shared_ptr<const JsonAsset> LoadJson(std::string_view path);
  std::shared_ptr<const ModelAsset> LoadModel(std::string_view path);

  // Drops whatever is resident under the path (a picture's texture and sprite alike). Returns
  // whether anything was.
  bool Release(std::string_view path);
  // Drops the cache's entry for exactly this asset; false if it is not the resident one.
  template <class T>
  bool Release(const std::shared_ptr<T>& asset) {
    return ReleaseAsset(asset.get());
  }
  // Drops every asset whose only holder is the cache, including textures that only such sprites
  // held. Returns how many entries were dropped.
  size_t ReleaseUnused();

  // Called with the error of every failed Load... (not TryLoad...), after it is logged.
  void SetLoadFailureListener(std::function<void(const std::string&)> listener) { onFailure_ = std::move(listener); }

  // Whole Ogg files load without decoding their samples, which are decoded when first mixed
  // (DecodeAudioOnUse). Off, every sound is decoded as it loads, as the content check wants.
  void SetDecodeAudioOnUse(bool onUse) { decodeAudioOnUse_ = onUse; }
  // Whole plain PNG pictures load with their size but without their pixels, which the renderer
  // decodes when it first draws them (Texture::png). Off, every picture is decoded as it loads.
  void SetDecodePicturesOnUse(bool onUse) { decodePicturesOnUse_ = onUse; }

  bool IsResident(std::string_view path) const;
  // Resource paths with at least one resident asset, sorted, each once; with a prefix, only the
  // paths that start with it (found without walking the rest, for checks made every frame).
  std::vector<std::string> ResidentPaths(std::string_view prefix = {}) const;
  // Grows whenever an asset becomes resident or is dropped: while it stays, so do the resident
  // paths, and a check made every frame need not look at them again.
  std::uint64_t ResidencyGeneration() const;

 private:
  template <class T>
  using Cache = ResourceCache<std::shared_ptr<T>>;

  struct FileData {
    std::string file;  // as named under the root, for messages
    FileBytes bytes;
  };
  struct CachedTimeline {
    std::shared_ptr<const TimelineAsset> document;  // null: JSON, but not a usable timeline
    std::vector<ContentProblem> problems;
  };
  // Reads and parses a timeline file into `out`; false (with the problem) when it is no JSON.
  bool ReadTimeline(std::string_view path, CachedTimeline& out, std::vector<ContentProblem>& problems);
  // A JSON syntax fault as a load error naming the file.
  static std::string JsonFault(std::string_view file, const JsonParseError& error);
  // Finds and reads the file for a path, or says why not. `out`'s storage is reused.
  bool ReadAssetFile(std::string_view path, std::span<const std::string_view> extensions, FileData* out,
                     std::string* error) const;
  bool ReleaseAsset(const void* asset);
  template <class T>
  std::shared_ptr<T> LogIfFailed(LoadResult<T> result);

  std::filesystem::path root_;
  Cache<AudioClip> audio_;
  Cache<Texture> textures_;
  Cache<Sprite> sprites_;
  Cache<const JsonAsset> json_;
  Cache<const ModelAsset> models_;
  ResourceCache<CachedTimeline> timelines_;
  FileData scratch_;  // the file read for loads that keep no bytes (timelines), reused
  bool decodeAudioOnUse_ = true;
  bool decodePicturesOnUse_ = true;
  std::function<void(const std::string&)> onFailure_;
};

}  // namespace engine
