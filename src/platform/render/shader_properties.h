#pragma once
// Named shader values of four kinds: float, int, colour and texture. A name may hold a value of each
// kind independently ("_StencilComp" is an int, "_DissolveHeight" a float). Materials carry one set,
// the engine's shader globals another.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/content/field_codecs.h"

namespace engine {

struct Texture;

class ShaderProperties {
 public:
  void SetFloat(std::string_view name, float v) { floats_.insert_or_assign(std::string(name), v); }
  void SetInt(std::string_view name, int v) { ints_.insert_or_assign(std::string(name), v); }
  void SetColor(std::string_view name, const Color& v) { colors_.insert_or_assign(std::string(name), v); }
  void SetTexture(std::string_view name, std::shared_ptr<Texture> v) {
    textures_.insert_or_assign(std::string(name), std::move(v));
  }

  // Empty when this set does not carry the name (for that kind).
  std::optional<float> FindFloat(std::string_view name) const { return Find(floats_, name); }
  std::optional<int> FindInt(std::string_view name) const { return Find(ints_, name); }
  std::optional<Color> FindColor(std::string_view name) const { return Find(colors_, name); }
  // Null both when the name is absent and when it holds no texture; HasTexture tells them apart.
  std::shared_ptr<Texture> FindTexture(std::string_view name) const {
    return Find(textures_, name).value_or(nullptr);
  }

  bool HasFloat(std::string_view name) const { return floats_.find(name) != floats_.end(); }
  bool HasInt(std::string_view name) const { return ints_.find(name) != ints_.end(); }
  bool HasColor(std::string_view name) const { return colors_.find(name) != colors_.end(); }
  bool HasTexture(std::string_view name) const { return textures_.find(name) != textures_.end(); }

  template <class V>
  using Map = std::map<std::string, V, std::less<>>;
  const Map<float>& Floats() const { return floats_; }
  const Map<int>& Ints() const { return ints_; }
  const Map<Color>& Colors() const { return colors_; }
  const Map<std::shared_ptr<Texture>>& Textures() const { return textures_; }
  Map<float>& Floats() { return floats_; }
  Map<int>& Ints() { return ints_; }
  Map<Color>& Colors() { return colors_; }
  Map<std::shared_ptr<Texture>>& Textures() { return textures_; }

 private:
  template <class V>
  static std::optional<V> Find(const Map<V>& m, std::string_view name) {
    auto it = m.find(name);
    if (it == m.end()) return std::nullopt;
    return it->second;
  }

  Map<float> floats_;
  Map<int> ints_;
  Map<Color> colors_;
  Map<std::shared_ptr<Texture>> textures_;
};

}  // namespace engine
