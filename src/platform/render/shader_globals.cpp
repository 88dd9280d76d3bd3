/*
 * Looks up shader values in two steps, first in the material and then in the engine's globals,
 * which live as one service per engine. Presence decides, not the value: a float of 0 in the
 * material still hides the global one.
 */
#include "platform/render/shader_globals.h"

#include "platform/loop/engine.h"
#include "platform/render/material.h"

namespace engine {

ShaderGlobals& ShaderGlobals::Of(Engine& engine) {
  return engine.Services().GetOrCreate<ShaderGlobals>([] { return std::make_unique<ShaderGlobals>(); });
}

std::optional<float> EffectiveFloat(const Material& m, const ShaderGlobals& g, std::string_view name) {
  if (auto v = m.FindFloat(name)) return v;
  return g.FindFloat(name);
}

std::optional<int> EffectiveInt(const Material& m, const ShaderGlobals& g, std::string_view name) {
  if (auto v = m.FindInt(name)) return v;
  return g.FindInt(name);
}

std::optional<Color> EffectiveColor(const Material& m, const ShaderGlobals& g, std::string_view name) {
  if (auto v = m.FindColor(name)) return v;
  return g.FindColor(name);
}

std::shared_ptr<Texture> EffectiveTexture(const Material& m, const ShaderGlobals& g, std::string_view name) {
  // Asks HasTexture first because FindTexture returns null in two cases: a name set to no texture
  // hides the global texture.
  if (m.HasTexture(name)) return m.FindTexture(name);
  return g.FindTexture(name);
}

}  // namespace engine
