#pragma once
// Content-file values of material and post-processing profile fields. Either a resource path, loaded
// through the decode context's RenderAssetSource (shared by every field that names it), or an inline
// object (an asset of this field alone):
//   "materials": ["MATERIAL/Elvarn_Body",
//                 { "shader": "Velkin/Dissolve", "color": "#FFFFFF", "texture": "IMAGE/wood",
//                   "floats": {"_DissolveHeight": 2}, "ints": {"_StencilComp": 8},
//                   "colors": {"_DissolveColor": [1, 0.5, 0, 1]}, "textures": {"_DissolveTexture":
//                   "IMAGE/noise"} }]
//   "profile": { "exposure": 0.5, "tint": "#FFE0C0", "contrast": 1.1, "saturation": 0.9,
//                "vignette": 0.3, "vignetteColor": "#000000" }
// Unknown keys are reported as errors, so a misspelt property never goes unnoticed.
#include <memory>
#include <string>

#include "platform/content/field_node.h"

namespace engine {

class Material;
struct PostProcessProfile;

bool Decode(const FieldNode& n, std::shared_ptr<Material>& out, DecodeContext& ctx);
bool Decode(const FieldNode& n, std::shared_ptr<PostProcessProfile>& out, DecodeContext& ctx);
// The inline forms alone (what an asset file holds).
bool DecodeMaterialObject(const FieldNode& n, Material& out, DecodeContext& ctx);
bool DecodeProfileObject(const FieldNode& n, PostProcessProfile& out, DecodeContext& ctx);

std::string Encode(const std::shared_ptr<Material>& v);
std::string Encode(const std::shared_ptr<PostProcessProfile>& v);

}  // namespace engine
