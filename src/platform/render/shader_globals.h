#pragma once
// The engine's global shader values, seen by every material that does not carry its own value of
// the name. They belong to one engine and outlive scene loads.
//   ShaderGlobals::Of(engine).SetFloat("_DissolveHeight", -2.4f);
//   float h = EffectiveFloat(material, ShaderGlobals::Of(engine), "_DissolveHeight").value_or(100);
#include <memory>
#include <optional>
#include <string_view>

#include "platform/render/shader_properties.h"

namespace engine {

class Engine;
class Material;

class ShaderGlobals : public ShaderProperties {
 public:
  static ShaderGlobals& Of(Engine& engine);
};

// The value a draw uses: the material's own when it carries one, else the global one, else none.
std::optional<float> EffectiveFloat(const Material& m, const ShaderGlobals& g, std::string_view name);
std::optional<int> EffectiveInt(const Material& m, const ShaderGlobals& g, std::string_view name);
std::optional<Color> EffectiveColor(const Material& m, const ShaderGlobals& g, std::string_view name);
std::shared_ptr<Texture> EffectiveTexture(const Material& m, const ShaderGlobals& g, std::string_view name);

}  // namespace engine
