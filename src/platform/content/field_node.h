#pragma once
// A read-only view of one value in a content file, with its place (file and JSON pointer), so that
// field decoders can report errors precisely without including the JSON library.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;
class Object;
struct Texture;
struct Sprite;
struct AudioClip;
struct ModelAsset;
class ObjectHandle;

class FieldNode {
 public:
  enum class Type { Null, Bool, Int, Float, String, Array, Object };
  FieldNode(const void* json, std::string pointer) : json_(json), pointer_(std::move(pointer)) {}

  Type GetType() const;
  const std::string& Pointer() const { return pointer_; }
  bool IsNumber() const { return GetType() == Type::Int || GetType() == Type::Float; }

  bool AsBool() const;
  std::int64_t AsInt() const;
  double AsDouble() const;
  std::string AsString() const;
  size_t Size() const;                 // arrays and objects
  FieldNode At(size_t index) const;    // arrays
  std::vector<std::string> Keys() const;  // objects, in file order
  FieldNode Member(const std::string& key) const;
  bool Has(const std::string& key) const;
  std::string Dump() const;

 private:
  const void* json_;  // const nlohmann::ordered_json*
  std::string pointer_;
};

// Loads assets named by fields ("IMAGE/title", "SE/ok").
class AssetSource {
 public:
  virtual ~AssetSource() = default;
  virtual std::shared_ptr<Texture> LoadTexture(const std::string& path, std::string* error) = 0;
  virtual std::shared_ptr<Sprite> LoadSprite(const std::string& path, std::string* error) = 0;
  virtual std::shared_ptr<AudioClip> LoadAudio(const std::string& path, std::string* error) = 0;
  virtual bool TemplateExists(const std::string& name) const = 0;
  // A model for a node's "model" key; sources without models refuse.
  virtual std::shared_ptr<const ModelAsset> LoadModel(const std::string& path, std::string* error) {
    if (error) *error = "models cannot be loaded here";
    return nullptr;
  }
};

// Collects what decoding needs beyond the value: references resolved once the whole tree exists,
// assets, and the errors found.
class DecodeContext {
 public:
  using Resolver = std::function<bool(Object& root, std::string* error)>;

  DecodeContext(std::string file, AssetSource* assets) : file_(std::move(file)), assets_(assets) {}

  void Error(const FieldNode& at, std::string message);
  void Error(std::string pointer, std::string message);
  void Defer(const FieldNode& at, Resolver resolver) { deferred_.push_back({at.Pointer(), std::move(resolver)}); }
  AssetSource* Assets() const { return assets_; }
  const std::string& File() const { return file_; }
  // Templates named by reference fields: what the built tree may instantiate later.
  void NoteTemplate(const std::string& name) { templates_.push_back(name); }
  const std::vector<std::string>& TemplatesNamed() const { return templates_; }

  // Runs the deferred resolvers against the built tree's root (object paths are relative to it).
  void ResolveDeferred(Object& root, std::function<ObjectHandle(std::string_view)> findFromRoot);
  ObjectHandle FindPath(std::string_view path) const;

  struct Problem {
    std::string pointer;
    std::string message;
  };
  const std::vector<Problem>& Problems() const { return problems_; }

 private:
  std::string file_;
  AssetSource* assets_;
  struct Deferred {
    std::string pointer;
    Resolver resolver;
  };
  std::vector<Deferred> deferred_;
  std::vector<Problem> problems_;
  std::vector<std::string> templates_;
  std::function<ObjectHandle(std::string_view)> find_;
};

}  // namespace engine
