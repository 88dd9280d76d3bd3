#pragma once
// A material: the shader it draws with, its main colour and texture, and its own shader values.
// A material asset is a Material shared by every renderer that names it (MaterialAsset below); a
// renderer copies its assets into instances of its own the first time its materials are asked for
// in order to change them (see Renderer).
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/shader_properties.h"

namespace engine {

class Material {
 public:
  Material() = default;
  explicit Material(std::string shaderName) : shader(std::move(shaderName)) {}

  std::string name;
  std::string shader;  // names the program the renderer draws it with
  Color color;         // the main colour, multiplying the texture
  std::shared_ptr<Texture> mainTexture;
  ShaderProperties properties;

  void SetFloat(std::string_view n, float v) { properties.SetFloat(n, v); }
  void SetInt(std::string_view n, int v) { properties.SetInt(n, v); }
  void SetColor(std::string_view n, const Color& v) { properties.SetColor(n, v); }
  void SetTexture(std::string_view n, std::shared_ptr<Texture> v) { properties.SetTexture(n, std::move(v)); }
  std::optional<float> FindFloat(std::string_view n) const { return properties.FindFloat(n); }
  std::optional<int> FindInt(std::string_view n) const { return properties.FindInt(n); }
  std::optional<Color> FindColor(std::string_view n) const { return properties.FindColor(n); }
  std::shared_ptr<Texture> FindTexture(std::string_view n) const { return properties.FindTexture(n); }
  bool HasFloat(std::string_view n) const { return properties.HasFloat(n); }
  bool HasInt(std::string_view n) const { return properties.HasInt(n); }
  bool HasColor(std::string_view n) const { return properties.HasColor(n); }
  bool HasTexture(std::string_view n) const { return properties.HasTexture(n); }

  // The copy a renderer takes as its own instance: same values, its own name.
  std::shared_ptr<Material> Instantiate() const;
};

// What content and renderers share: one Material object held by every renderer that names it.
using MaterialAsset = std::shared_ptr<Material>;

}  // namespace engine
