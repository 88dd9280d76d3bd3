/*
 * Loads assets by resource path and keeps them resident, one cache for each kind. A TryLoad method
 * answers from its cache if it can; otherwise ReadAssetFile checks the path, finds the file by its
 * extension and reads it whole, and the decoded asset is inserted under the path. Failures are not
 * cached, so the next load reads the file again. The Load methods wrap these and report failures.
 * No lock is taken around the caches or the shared scratch_ buffer, so calls on one object must
 * not overlap.
 */
#include "platform/resources/resources.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_decoder.h"
#include "platform/audio/ogg_headers.h"
#include "platform/content/json_parse.h"
#include "platform/log/log.h"
#include "platform/model/gltf_loader.h"
#include "platform/render/png_plain_decoder.h"
#include "platform/render/png_reader.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/resources/file_bytes.h"
#include "platform/resources/json_asset.h"
#include "platform/resources/open_beneath.h"
#include "platform/resources/recycler.h"
#include "platform/resources/resource_path.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The order is the order of the search: where both "SE/ok.wav" and "SE/ok.ogg" exist, the .wav is
// loaded.
constexpr std::array<std::string_view, 3> kAudioExtensions = {".wav", ".ogg", ".flac"};
constexpr std::array<std::string_view, 1> kImageExtensions = {".png"};
constexpr std::array<std::string_view, 1> kJsonExtensions = {".json"};
constexpr std::array<std::string_view, 2> kModelExtensions = {".glb", ".gltf"};

// 536,870,912 bytes; a file of exactly this size is still accepted.
constexpr std::uintmax_t kMaxFileBytes = 512u << 20;  // far above any asset; refuses a runaway file

// Purely lexical, so both paths must already be canonical. With the root "/a/b", "/a/b/c.png"
// becomes "c.png" and is inside, "/a/x" becomes "../x" and is not, and the root itself becomes "."
// and is not. An empty result means that no relative path exists.
bool IsInside(const fs::path& file, const fs::path& root) {
  fs::path rel = file.lexically_relative(root);
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

// For messages: "SE/ok" with the audio extensions gives "SE/ok.wav, SE/ok.ogg, SE/ok.flac".
std::string TriedList(std::string_view path, std::span<const std::string_view> extensions) {
  std::string list;
  for (auto ext : extensions) {
    if (!list.empty()) list += ", ";
    list += fmt::format("{}{}", path, ext);
  }
  return list;
}

// Returns a new shared holder, so an asset handed out this way counts as used and survives
// ReleaseUnused for as long as the caller keeps it.
template <class T>
std::shared_ptr<T> Resident(const ResourceCache<std::shared_ptr<T>>& cache, std::string_view path) {
  const std::shared_ptr<T>* found = cache.Find(path);
  return found ? *found : nullptr;
}

// A use count of 1 means that the cache's own pointer is the last one.
template <class Cache>
size_t DropUnused(Cache& cache) {
  return cache.EraseIf([](const auto& entry) { return entry.second.use_count() == 1; });
}

// Finds the entry by the asset's address instead of its path, so it looks at the whole cache.
template <class Cache>
bool DropAsset(Cache& cache, const void* asset) {
  return cache.EraseIf([asset](const auto& entry) { return entry.second.get() == asset; }) > 0;
}

// Clips come back when released (a voice line ends): their samples' storage serves the next load,
// the largest first, so that short sounds recycled among the voices do not make a voice grow.
Recycler<AudioClip>& AudioPool() {
  // Never deleted: every clip's deleter holds the pool's address, so the pool has to outlast the
  // last clip. The first function lets go of the encoded file bytes when a clip returns, while the
  // samples keep their capacity, which the second one ranks.
  static auto* pool = new Recycler<AudioClip>([](AudioClip& clip) { clip.encoded.reset(); },
                                              [](const AudioClip& clip) { return clip.samples.capacity(); });
  return *pool;
}

}  // namespace

namespace {

// Closes the descriptor on every way out of a scope. A negative value means there is none. It must
// not be copied, or the same descriptor would be closed twice.
struct FdCloser {
  int fd = -1;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// Called before the buffer is sized, so an oversized file is refused without allocating for it,
// and the decoders are not given an empty one.
bool SizeAcceptable(std::uintmax_t size, std::string_view named, std::string* error) {
  if (size == 0) {
    *error = fmt::format("'{}' is empty", named);
    return false;
  }
  if (size > kMaxFileBytes) {
    *error = fmt::format("'{}' is too large ({} bytes)", named, size);
    return false;
  }
  return true;
}

// Reads `size` bytes from the open file into `bytes` (whose storage is reused).
bool ReadWhole(int fd, size_t size, std::string_view named, FileBytes* bytes, std::string* error) {
  // New elements are left uninitialised by FileBytes, so the contents count only when this
  // function returns true.
  bytes->resize(size);
  size_t got = 0;
  while (got < size) {
    // A read may return less than was asked: if 60 of 100 bytes arrive, the next turn asks for 40
    // at offset 60.
    const ssize_t n = ::read(fd, bytes->data() + got, size - got);
    // A signal came before any data was read; the same read is tried again.
    if (n < 0 && errno == EINTR) continue;
    // Zero is the end of the file, as when it shrank after its size was taken. Both that and an
    // error leave `got` short, which is reported below.
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (got != size) {
    *error = fmt::format("cannot read '{}': read {} of {} bytes", named, got, size);
    return false;
  }
  return true;
}

// Missing lets the search go on to the next extension; Failed ends it with the error already set.
enum class Probe { Missing, Read, Failed };

// The file found without openat2's help: where its links really lead is judged from its
// canonical path, which must lie in the canonical root.
Probe ReadJudgedByPath(const fs::path& root, const std::string& named, std::string_view path, FileBytes* bytes,
                       std::string* error) {
  std::error_code ec;
  // The root is resolved too, since the root itself may be reached through a link and the
  // comparison below needs both sides canonical.
  const fs::path realRoot = fs::canonical(root, ec);
  if (ec || !fs::is_directory(realRoot, ec)) {
    *error = fmt::format("resource '{}' not found: content root '{}' is not a folder", path, root.string());
    return Probe::Failed;
  }
  fs::file_status status = fs::status(named, ec);
  if (!fs::exists(status)) {
    // Only a missing name or a parent that is not a folder counts as Missing. Another error
    // reported here ends the search, so that a file with a later extension does not hide it.
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
      *error = fmt::format("cannot read '{}': {}", named, ec.message());
      return Probe::Failed;
    }
    return Probe::Missing;
  }
  // Resolves every link in the name, including absolute ones: a link that ends inside the root is
  // accepted here, though RESOLVE_BENEATH refuses it when it is written as an absolute path.
  fs::path real = fs::canonical(named, ec);
  if (ec || !IsInside(real, realRoot)) {
    *error = fmt::format("resource path '{}' refused: '{}' resolves outside the content root", path, named);
    return Probe::Failed;
  }
  if (!fs::is_regular_file(status)) {
    *error = fmt::format("'{}' is not a regular file", named);
    return Probe::Failed;
  }
  std::uintmax_t size = fs::file_size(real, ec);
  if (ec) {
    *error = fmt::format("cannot read '{}': {}", named, ec.message());
    return Probe::Failed;
  }
  if (!SizeAcceptable(size, named, error)) return Probe::Failed;
  FdCloser file{::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) {
    *error = fmt::format("cannot read '{}': {}", named, std::strerror(errno));
    return Probe::Failed;
  }
  return ReadWhole(file.fd, static_cast<size_t>(size), named, bytes, error) ? Probe::Read : Probe::Failed;
}

}  // namespace

Resources::Resources(fs::path contentRoot) : root_(std::move(contentRoot)) {}
Resources::~Resources() = default;

// Tries the extensions in order and reads the first file that exists into `out`. Only a missing
// file moves the search on: an empty, oversized or unreadable "x.wav" fails the load even if
// "x.ogg" is there. `error` must not be null. On failure `out` may hold a name that was tried and
// partly read bytes.
bool Resources::ReadAssetFile(std::string_view path, std::span<const std::string_view> extensions,
                              FileData* out, std::string* error) const {
  // Has to come first: the path is later passed on as a C string, which a NUL would cut short. The
  // refused path is made printable because it may hold such characters.
  if (std::string why = ResourcePathError(path); !why.empty()) {
    *error = fmt::format("resource path '{}' refused: {}", PrintablePath(path), why);
    return false;
  }
  // Opened on every load so that a root created or moved later is honoured.
  FdCloser root{::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
  if (root.fd < 0) {
    *error = fmt::format("resource '{}' not found: content root '{}' is not a folder", path, root_.string());
    return false;
  }

  // The file as root_ / "path.ext" names it, in storage that is reused from load to load; the
  // kernel is given the part below the root.
  std::string& named = out->file;
  // With the root "/data" and the path "SE/ok", `below` is 6 and the first name is
  // "/data/SE/ok.wav". The slash is added only if the root does not end in one, so "/data/" gives
  // the same names.
  named.assign(root_.native());
  if (!named.empty() && named.back() != '/') named += '/';
  const size_t below = named.size();
  for (std::string_view ext : extensions) {
    // Cuts the previous attempt back to the root before the next extension is tried.
    named.resize(below);
    named.append(path).append(ext);
    const BeneathOpen opened = OpenBeneath(root.fd, named.c_str() + below);
    if (opened.what == Beneath::Missing) continue;
    if (opened.what == Beneath::Unsure) {
      // A link that leaves the root, or one written as an absolute path, or no openat2 at all.
      const Probe probe = ReadJudgedByPath(root_, named, path, &out->bytes, error);
      if (probe == Probe::Missing) continue;
      return probe == Probe::Read;
    }
    FdCloser file{opened.fd};
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
      *error = fmt::format("cannot read '{}': {}", named, std::strerror(errno));
      return false;
    }
    // A folder or a FIFO can be opened too, so the type is checked before its size is believed.
    if (!S_ISREG(info.st_mode)) {
      *error = fmt::format("'{}' is not a regular file", named);
      return false;
    }
    // Taken from the open descriptor, so the size and the bytes belong to the same file even if
    // the name is replaced meanwhile.
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    if (!SizeAcceptable(size, named, error)) return false;
    return ReadWhole(file.fd, static_cast<size_t>(size), named, &out->bytes, error);
  }
  *error = fmt::format("resource '{}' not found: tried {} in '{}'", path, TriedList(path, extensions),
                       root_.string());
  return false;
}

LoadResult<AudioClip> Resources::TryLoadAudio(std::string_view path) {
  if (auto resident = Resident(audio_, path)) return {std::move(resident), {}};
  LoadResult<AudioClip> result;
  // Reads into the member scratch_, whose name and byte storage carry over from one clip to the
  // next.
  if (!ReadAssetFile(path, kAudioExtensions, &scratch_, &result.error)) return result;
  std::string why;
  // The clip may be a recycled one with its old fields still in it. If decoding fails, dropping
  // this pointer sends it back to the pool.
  std::shared_ptr<AudioClip> clip = AudioPool().Take();
  bool decoded = false;
  // The bytes are copied because the next audio load overwrites scratch_, while the clip needs
  // them until it is mixed. If DecodeAudioOnUse refuses them, the load fails; there is no second
  // try with the immediate decoder.
  if (decodeAudioOnUse_ && OggStreamWhole(scratch_.bytes)) {
    // Decoded when first mixed: the clip keeps the file's bytes.
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(scratch_.bytes.begin(), scratch_.bytes.end());
    if (std::optional<AudioClip> lazy = DecodeAudioOnUse(std::move(bytes), &why)) {
      *clip = std::move(*lazy);
      decoded = true;
    }
  } else {
    decoded = DecodeAudioInto(scratch_.bytes, *clip, &why);
  }
  if (!decoded) {
    result.error = fmt::format("'{}': {}", scratch_.file, why);
    return result;
  }
  clip->name.assign(path);
  result.asset = std::move(clip);
  audio_.Insert(path, result.asset);
  return result;
}

LoadResult<Texture> Resources::TryLoadTexture(std::string_view path) {
  if (auto resident = Resident(textures_, path)) return {std::move(resident), {}};
  LoadResult<Texture> result;
  FileData data;
  if (!ReadAssetFile(path, kImageExtensions, &data, &result.error)) return result;
  std::string why;
  std::optional<Texture> texture;
  // With decoding on use switched off, or for a picture PlainPngSize gives no size for, the pixels
  // are decoded right away.
  if (std::optional<PngSize> size = decodePicturesOnUse_ ? PlainPngSize(data.bytes) : std::nullopt) {
    // Whole and plain: its pixels are decoded when it is first drawn, and a run that draws
    // nothing never decodes them.
    texture.emplace();
    texture->width = size->width;
    texture->height = size->height;
    // Copied, not moved: FileBytes has its own allocator, so its storage cannot pass to a plain
    // vector.
    texture->png = std::make_shared<const std::vector<std::uint8_t>>(data.bytes.begin(), data.bytes.end());
  } else {
    texture = DecodePng(data.bytes, &why);
  }
  if (!texture) {
    result.error = fmt::format("'{}': {}", data.file, why);
    return result;
  }
  texture->name = std::string(path);
  result.asset = std::make_shared<Texture>(std::move(*texture));
  textures_.Insert(path, result.asset);
  return result;
}

LoadResult<Sprite> Resources::TryLoadSprite(std::string_view path) {
  if (auto resident = Resident(sprites_, path)) return {std::move(resident), {}};
  // Goes through the texture cache, so a sprite and a direct texture load of the same path share
  // one texture. The path then stays resident in both caches.
  LoadResult<Texture> texture = TryLoadTexture(path);
  if (!texture) return {nullptr, std::move(texture.error)};
  auto sprite = std::make_shared<Sprite>();
  // The sprite covers the whole texture. The size is known even when the pixels are not decoded
  // yet. It must be read before the texture pointer is moved away below.
  sprite->rect = {0, 0, texture.asset->width, texture.asset->height};
  sprite->name = std::string(path);
  sprite->texture = std::move(texture.asset);
  sprites_.Insert(path, sprite);
  return {std::move(sprite), {}};
}

LoadResult<const JsonAsset> Resources::TryLoadJson(std::string_view path) {
  if (auto resident = Resident(json_, path)) return {std::move(resident), {}};
  LoadResult<const JsonAsset> result;
  FileData data;
  if (!ReadAssetFile(path, kJsonExtensions, &data, &result.error)) return result;
  nlohmann::json value;
  // A view of the file's bytes, which carry no terminating NUL; it is valid only while `data`
  // lives.
  const std::string_view text(reinterpret_cast<const char*>(data.bytes.data()), data.bytes.size());
  if (JsonParseError error; !ParseJsonText(text, value, error)) {
    result.error = JsonFault(data.file, error);
    return result;
  }
  result.asset = std::make_shared<const JsonAsset>(std::string(path), data.file, std::move(value));
  json_.Insert(path, result.asset);
  return result;
}

std::string Resources::JsonFault(std::string_view file, const JsonParseError& error) {
  // A syntax error's message names its line; an overflowing number's does not.
  const std::string at = error.message.starts_with("parse error") ? "" : fmt::format(" (line {})", error.line);
  return fmt::format("'{}': {}{}", file, error.message, at);
}

// Passes the asset through. A failed load is logged, given to onFailure_ if one is set, and comes
// back as null.
template <class T>
std::shared_ptr<T> Resources::LogIfFailed(LoadResult<T> result) {
  if (!result) {
    Log::Error("Resources: {}", result.error);
    if (onFailure_) onFailure_(result.error);
  }
  return std::move(result.asset);
}

LoadResult<const ModelAsset> Resources::TryLoadModel(std::string_view path) {
  if (auto resident = Resident(models_, path)) return {std::move(resident), {}};
  LoadResult<const ModelAsset> result;
  FileData data;
  if (!ReadAssetFile(path, kModelExtensions, &data, &result.error)) return result;
  // The loader writes its reason straight into the result, so a null asset leaves here with its
  // error set.
  result.asset = LoadGltfModel(data.bytes, std::string(path), data.file, &result.error);
  if (result.asset) models_.Insert(path, result.asset);
  return result;
}

// The Load methods differ from their TryLoad counterparts only in reporting the failure: the
// caller gets null without the reason.
std::shared_ptr<const ModelAsset> Resources::LoadModel(std::string_view path) {
  return LogIfFailed(TryLoadModel(path));
}

std::shared_ptr<AudioClip> Resources::LoadAudio(std::string_view path) {
  return LogIfFailed(TryLoadAudio(path));
}
std::shared_ptr<Texture> Resources::LoadTexture(std::string_view path) {
  return LogIfFailed(TryLoadTexture(path));
}
std::shared_ptr<Sprite> Resources::LoadSprite(std::string_view path) {
  return LogIfFailed(TryLoadSprite(path));
}
std::shared_ptr<const JsonAsset> Resources::LoadJson(std::string_view path) {
  return LogIfFailed(TryLoadJson(path));
}

// Every cache is tried, since one path can be resident as several kinds: a loaded sprite leaves
// its texture under the same path. Assets already handed out stay alive with their holders; only
// the next load reads the file again.
bool Resources::Release(std::string_view path) {
  bool any = false;
  auto drop = [&](auto& cache) { any |= cache.Erase(path); };
  drop(audio_);
  drop(sprites_);
  drop(textures_);
  drop(json_);
  drop(models_);
  drop(timelines_);
  return any;
}

// Stops at the first cache that held the asset. Unlike Release, this drops a sprite without its
// texture, which stays resident under the path.
bool Resources::ReleaseAsset(const void* asset) {
  if (!asset) return false;
  return DropAsset(audio_, asset) || DropAsset(sprites_, asset) || DropAsset(textures_, asset) ||
         DropAsset(json_, asset) || DropAsset(models_, asset) ||
         timelines_.EraseIf([asset](const auto& entry) { return entry.second.document.get() == asset; }) > 0;
}

size_t Resources::ReleaseUnused() {
  // Sprites first: dropping one may leave its texture held by the cache alone.
  size_t dropped = DropUnused(sprites_);
  // An unused sprite and its texture count as 2: the texture has two holders until the sprite is
  // destroyed, then one, and goes in the same call.
  dropped += DropUnused(textures_);
  dropped += DropUnused(audio_);
  dropped += DropUnused(json_);
  dropped += DropUnused(models_);
  // Nothing outside the cache holds a timeline's document: each load was given a copy.
  dropped += timelines_.EraseIf([](const auto&) { return true; });
  return dropped;
}

// Only looks the path up; it neither loads anything nor checks that a file exists.
bool Resources::IsResident(std::string_view path) const {
  return audio_.Contains(path) || textures_.Contains(path) || sprites_.Contains(path) || json_.Contains(path) ||
         models_.Contains(path) || timelines_.Contains(path);
}

std::vector<std::string> Resources::ResidentPaths(std::string_view prefix) const {
  std::vector<std::string> paths;
  auto add = [&](const auto& cache) {
    // The caches are sorted by path: the paths with the prefix follow each other from its bound on.
    const auto& entries = cache.Entries();
    // For "SE/" this starts at the first path not less than "SE/" and stops at the first one
    // without the prefix, such as "TIMELINE/Sleep". An empty prefix takes every entry.
    for (auto it = entries.lower_bound(prefix); it != entries.end() && it->first.starts_with(prefix); ++it)
      paths.push_back(it->first);
  };
  add(audio_);
  add(textures_);
  add(sprites_);
  add(json_);
  add(models_);
  add(timelines_);
  // Each cache adds a sorted run of its own. Sorting the whole brings equal paths together, which
  // std::unique needs to reduce a path held by both sprites and textures to one.
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  return paths;
}

std::uint64_t Resources::ResidencyGeneration() const {
  return audio_.Changes() + textures_.Changes() + sprites_.Changes() + json_.Changes() + models_.Changes() +
         timelines_.Changes();
}

}  // namespace engine
