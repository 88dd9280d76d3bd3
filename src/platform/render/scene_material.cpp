/*
 * Resolves a scene material and the shader globals into the flat DrawMaterial used for drawing.
 * Numeric settings come through the Effective lookups with a fallback for each, and the shader's
 * name supplies the default for the on/off ones.
 */
#include "platform/render/scene_material.h"

#include <string_view>

#include "platform/render/material.h"
#include "platform/render/shader_globals.h"

namespace engine {
namespace {

// An explicit value beats the shader's name in both directions: a shader named "Transparent" with
// _Transparent at 0 is drawn opaque.
bool Flag(const Material& m, const ShaderGlobals& g, std::string_view name, bool byShader) {
  if (auto v = EffectiveInt(m, g, name)) return *v != 0;
  return byShader;
}

bool ShaderSays(const Material& m, std::string_view word) {
  return m.shader.find(word) != std::string::npos;
}

}  // namespace

DrawMaterial DrawMaterialOf(const Material& m, const ShaderGlobals& g) {
  DrawMaterial d;
  d.color = m.color.Vec();
  d.texture = m.mainTexture;
  // Read from the material alone, with no global fallback.
  if (auto st = m.FindColor("_MainTex_ST")) {
    d.uvTiling = {st->r, st->g};
    d.uvOffset = {st->b, st->a};
  }
  d.dissolveHeight = EffectiveFloat(m, g, "_DissolveHeight").value_or(kDissolveAlwaysShown);
  if (auto c = EffectiveColor(m, g, "_DissolveColor")) d.dissolveColor = c->Vec();
  d.stencilComp = EffectiveInt(m, g, "_StencilComp").value_or(kStencilAlways);
  d.stencilRef = EffectiveInt(m, g, "_StencilRef").value_or(kDefaultStencilRef);
  d.writeStencil = Flag(m, g, "_StencilWrite", ShaderSays(m, "PortalMask") || ShaderSays(m, "StencilMask"));
  d.transparent = Flag(m, g, "_Transparent", ShaderSays(m, "Transparent"));
  d.unlit = Flag(m, g, "_Unlit", ShaderSays(m, "Unlit"));
  if (auto cull = EffectiveInt(m, g, "_Cull")) d.doubleSided = *cull == 0;
  return d;
}

}  // namespace engine
