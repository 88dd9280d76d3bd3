#pragma once
// How a material of the scene becomes what the renderer draws with. The shader's name and the
// material's own values decide the kind of draw (see docs/rendering.md, "From the scene"):
//
//   shader name contains   "Unlit" -> unlit, "Transparent" -> blended, "PortalMask" or "StencilMask" -> the mask
//   ints (material over global)  "_Unlit", "_Transparent", "_StencilWrite" (non-zero: on),
//                                 "_Cull" (0: both faces), "_StencilComp" (8), "_StencilRef" (1)
//   floats                        "_DissolveHeight" (100: whole)
//   colours                       "_DissolveColor" (none), "_MainTex_ST" (tiling x y, offset x y)
#include "platform/render/frame_description.h"

namespace engine {

class Material;
class ShaderGlobals;

inline constexpr int kDefaultStencilRef = 1;  // what the portal mask writes and the other world tests

DrawMaterial DrawMaterialOf(const Material& material, const ShaderGlobals& globals);

}  // namespace engine
