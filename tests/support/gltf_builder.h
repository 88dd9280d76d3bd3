#pragma once
// Small glTF 2.0 files made by the tests themselves: a document and its binary buffer, written as
// a .glb or as a .gltf with the buffer in a data URI. RigModel() is a two-joint skinned quad with a
// blend shape, a textured material and one clip animating rotation (linear), translation (step)
// and weights (cubic spline); tests change its document to make malformed files.
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/render/png_writer.h"
#include "platform/render/texture.h"

namespace testing_support {

class GltfBuilder {
 public:
  nlohmann::json doc = {{"asset", {{"version", "2.0"}}}};
  std::vector<std::uint8_t> bin;

  int View(const void* data, size_t bytes) {
    while (bin.size() % 4) bin.push_back(0);
    const size_t at = bin.size();
    bin.resize(at + bytes);
    std::memcpy(bin.data() + at, data, bytes);
    doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", at}, {"byteLength", bytes}});
    return static_cast<int>(doc["bufferViews"].size()) - 1;
  }
  int Accessor(int view, int componentType, size_t count, const char* type) {
    doc["accessors"].push_back({{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}});
    return static_cast<int>(doc["accessors"].size()) - 1;
  }
  int Floats(const std::vector<float>& v, const char* type, int perElement) {
    return Accessor(View(v.data(), v.size() * 4), 5126, v.size() / static_cast<size_t>(perElement), type);
  }
  int Ushorts(const std::vector<std::uint16_t>& v, const char* type, int perElement) {
    return Accessor(View(v.data(), v.size() * 2), 5123, v.size() / static_cast<size_t>(perElement), type);
  }
  int Ubytes(const std::vector<std::uint8_t>& v, const char* type, int perElement) {
    return Accessor(View(v.data(), v.size()), 5121, v.size() / static_cast<size_t>(perElement), type);
  }

  std::vector<std::uint8_t> Glb() const {
    nlohmann::json d = doc;
    d["buffers"] = {{{"byteLength", bin.size()}}};
    std::string json = d.dump();
    while (json.size() % 4) json += ' ';
    std::vector<std::uint8_t> b = bin;
    while (b.size() % 4) b.push_back(0);
    std::vector<std::uint8_t> out;
    auto u32 = [&](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    out.insert(out.end(), {'g', 'l', 'T', 'F'});
    u32(2);
    u32(static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + b.size()));
    u32(static_cast<std::uint32_t>(json.size()));
    u32(0x4E4F534A);
    out.insert(out.end(), json.begin(), json.end());
    u32(static_cast<std::uint32_t>(b.size()));
    u32(0x004E4942);
    out.insert(out.end(), b.begin(), b.end());
    return out;
  }

  std::string Text() const {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string b64;
    for (size_t i = 0; i < bin.size(); i += 3) {
      const std::uint32_t n = (bin[i] << 16) | ((i + 1 < bin.size() ? bin[i + 1] : 0) << 8) |
                              (i + 2 < bin.size() ? bin[i + 2] : 0);
      b64 += k[(n >> 18) & 63];
      b64 += k[(n >> 12) & 63];
      b64 += i + 1 < bin.size() ? k[(n >> 6) & 63] : '=';
      b64 += i + 2 < bin.size() ? k[n & 63] : '=';
    }
    nlohmann::json d = doc;
    d["buffers"] = {{{"byteLength", bin.size()}, {"uri", "data:application/octet-stream;base64," + b64}}};
    return d.dump();
  }
};

// Joint "root" at the origin with child "hand.R" at glTF (0.5, 1, 0.25); "Body" is a unit quad in
// glTF's xy plane (facing +z), its lower edge on "root" and its upper edge on "hand.R", with the
// blend shape "mouth_open" lifting the upper edge by 0.1. Clip "Raise" (1 s): root turns 90 degrees
// about z (linear), hand.R jumps up by 1 at 0.5 s (step), mouth_open goes 0 -> 1 (cubic spline).
inline GltfBuilder RigModel() {
  GltfBuilder g;
  auto& d = g.doc;
  d["scene"] = 0;
  d["scenes"] = {{{"nodes", {0}}}};
  d["nodes"] = {
      {{"name", "Armature"}, {"children", {1, 3}}},
      {{"name", "root"}, {"children", {2}}},
      {{"name", "hand.R"}, {"translation", {0.5, 1, 0.25}}},
      {{"name", "Body"}, {"mesh", 0}, {"skin", 0}},
  };
  const int pos = g.Floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, "VEC3", 3);
  const int nrm = g.Floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3", 3);
  const int uv = g.Floats({0, 1, 1, 1, 1, 0, 0, 0}, "VEC2", 2);
  const int joints = g.Ubytes({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 4);
  const int weights = g.Floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 4);
  const int idx = g.Ushorts({0, 1, 2, 0, 2, 3}, "SCALAR", 1);
  const int shape = g.Floats({0, 0, 0, 0, 0, 0, 0, 0.1f, 0, 0, 0.1f, 0}, "VEC3", 3);
  d["meshes"] = {{{"name", "Body"},
                  {"extras", {{"targetNames", {"mouth_open"}}}},
                  {"primitives",
                   {{{"attributes", {{"POSITION", pos}, {"NORMAL", nrm}, {"TEXCOORD_0", uv}, {"JOINTS_0", joints}, {"WEIGHTS_0", weights}}},
                     {"indices", idx},
                     {"material", 0},
                     {"targets", {{{"POSITION", shape}}}}}}}}};
  // Inverse bind matrices, column-major: identity for root, a translation back from hand.R.
  const int ibm = g.Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,  //
                            1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.5f, -1, -0.25f, 1},
                           "MAT4", 16);
  d["skins"] = {{{"joints", {1, 2}}, {"inverseBindMatrices", ibm}}};
  engine::Texture picture(2, 2);
  for (int i = 0; i < 4; ++i) {
    std::uint8_t* p = picture.rgba.data() + i * 4;
    p[0] = 255, p[1] = static_cast<std::uint8_t>(i * 60), p[2] = 0, p[3] = 255;
  }
  const std::vector<std::uint8_t> png = engine::EncodePng(picture);
  d["images"] = {{{"bufferView", g.View(png.data(), png.size())}, {"mimeType", "image/png"}, {"name", "skin"}}};
  d["textures"] = {{{"source", 0}}};
  d["materials"] = {{{"name", "Skin"},
                     {"pbrMetallicRoughness", {{"baseColorFactor", {0.5, 0.25, 1, 1}}, {"baseColorTexture", {{"index", 0}}}}}}};
  const int t01 = g.Floats({0, 1}, "SCALAR", 1);
  const float s = 0.70710678f;
  const int rot = g.Floats({0, 0, 0, 1, 0, 0, s, s}, "VEC4", 4);
  const int tStep = g.Floats({0, 0.5f}, "SCALAR", 1);
  const int tr = g.Floats({0.5f, 1, 0.25f, 0.5f, 2, 0.25f}, "VEC3", 3);
  const int w = g.Floats({0, 0, 0, 0, 1, 0}, "SCALAR", 1);  // in, value, out for each key
  d["animations"] = {{{"name", "Raise"},
                      {"samplers",
                       {{{"input", t01}, {"output", rot}},
                        {{"input", tStep}, {"output", tr}, {"interpolation", "STEP"}},
                        {{"input", t01}, {"output", w}, {"interpolation", "CUBICSPLINE"}}}},
                      {"channels",
                       {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "rotation"}}}},
                        {{"sampler", 1}, {"target", {{"node", 2}, {"path", "translation"}}}},
                        {{"sampler", 2}, {"target", {{"node", 3}, {"path", "weights"}}}}}}}};
  return g;
}

}  // namespace testing_support
