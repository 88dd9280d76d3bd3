/*
 * Converts a glTF document, binary or JSON, into a ModelAsset in the engine's axes. LoadGltfModel
 * parses the bytes with the plain reader or with tinygltf, then hands the document and its buffer
 * spans to a Converter, which fills the asset. The Converter works in a fixed order: nodes,
 * meshes, skins, a check of meshes against skins, then clips, since later steps index what earlier
 * ones checked and built. A problem in the document is thrown as a FileError with its place, and
 * LoadGltfModel turns it into the error text and a null result. The asset owns copies of what it
 * keeps, so neither the input bytes nor the parsed document need outlive the call.
 */
#include "platform/model/gltf_loader.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>
#include <map>

#include "platform/model/gltf_accessors.h"
#include "platform/model/plain_glb_reader.h"
#include "platform/render/material.h"
#include "platform/render/mesh_geometry.h"
#include "platform/render/png_reader.h"

namespace engine {
namespace {

using gltf::FileError;
using gltf::ReadFloats;
using gltf::ReadUints;

// glTF is right-handed with the model's front at +z; the engine is left-handed. Mirroring x keeps
// the front at +z and the model's left on its left. The renderer's mesh space is the engine's
// mirrored in z, so mesh data turns half round y: (x, y, z) -> (-x, y, -z), winding unchanged.
glm::vec3 EnginePoint(const float* v) { return {-v[0], v[1], v[2]}; }
// Used for positions, normals and blend shape offsets alike: a half turn is a rotation, so
// directions need no separate rule. Node translations go through EnginePoint instead.
glm::vec3 MeshPoint(const float* v) { return {-v[0], v[1], -v[2]}; }
// Rotation conjugated by the x mirror; x y z w order as glTF stores it.
glm::quat EngineRotation(const float* v) { return glm::quat(v[3], v[0], -v[1], -v[2]); }
// Carries a matrix over to mesh space: turn back, apply m, turn again. The half turn is its own
// inverse, so the same r stands on both sides. Leaving one out would mix file space and mesh
// space.
glm::mat4 MeshMatrix(const glm::mat4& m) {
  const glm::mat4 r = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, -1));
  return r * m * r;
}

// Extensions a file may list as required. Adding a name here only lets the file through; the
// Converter must also act on it, as MaterialOf does for the unlit one.
constexpr const char* kSupportedRequired[] = {"KHR_materials_unlit"};

// Clamped first, because pow of a negative base with this exponent is a NaN. A linear 0.5 becomes
// about 0.73; 0 and 1 stay as they are.
float ToDisplay(double linear) {  // glTF factors are linear; the renderer's colours are display values
  return static_cast<float>(std::pow(std::clamp(linear, 0.0, 1.0), 1.0 / 2.2));
}

// Decodes embedded PNG pictures with the engine's own reader; anything else is refused.
bool DecodeImage(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
                 const unsigned char* bytes, int size, void*) {
  std::string why;
  std::optional<Texture> t = DecodePng({bytes, static_cast<size_t>(std::max(size, 0))}, &why);
  if (!t) {
    if (err) *err += fmt::format("image {} is not a PNG the engine can read: {}\n", index, why);
    return false;
  }
  // Describes the pixels to tinygltf as 8 bits in 4 channels. TextureOf relies on that when it
  // expects width * height * 4 bytes.
  image->width = t->width;
  image->height = t->height;
  image->component = 4;
  image->bits = 8;
  image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  image->image = std::move(t->rgba);
  return true;
}

// The file hooks handed to tinygltf keep it off the disk: no path exists, a path comes back
// unchanged, and reads and writes fail.
bool NoFile(const std::string&, void*) { return false; }
std::string SamePath(const std::string& p, void*) { return p; }
bool RefuseRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
  if (err) *err += fmt::format("external file '{}' refused: models must embed their data\n", path);
  return false;
}
bool RefuseWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// tinygltf trusts the container's lengths in places; check them before it sees the bytes.
void CheckGlbHeader(std::span<const std::uint8_t> b) {
  // Reads in the machine's byte order, so it expects a little-endian host, as the format is. The
  // caller must know that at + 4 lies within the bytes.
  auto u32 = [&](size_t at) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  };
  // 20 bytes are the 12 of the file header and the 8 of the first chunk's header, so the fixed
  // reads below stay inside.
  if (b.size() < 20) throw FileError("", "too short to be a glTF binary");
  if (u32(4) != 2) throw FileError("", fmt::format("glTF binary version {} (only 2 is supported)", u32(4)));
  if (u32(8) > b.size()) throw FileError("", "truncated: the header's length is past the end of the file");
  const std::uint32_t jsonLength = u32(12);
  if (u32(16) != 0x4E4F534A) throw FileError("", "the first chunk is not JSON");
  if (jsonLength == 0 || jsonLength > u32(8) - 20) throw FileError("", "the JSON chunk runs past the end of the file");
  size_t at = 20 + jsonLength;
  if (at % 4 != 0) throw FileError("", "the JSON chunk is not padded to 4 bytes");
  // The binary chunk is optional, so a file that ends with its JSON passes. With a stated length
  // of 100 and 40 bytes of JSON, at is 60 and the binary chunk may hold at most 100 - 60 - 8 = 32
  // bytes.
  if (at + 8 <= u32(8)) {
    if (u32(at) > u32(8) - at - 8) throw FileError("", "the binary chunk runs past the end of the file");
  }
}

// The state of one conversion, meant for a single Run. `source` and `in` are references to the
// parsed document and must outlive it; `out` starts empty but for its name. The texture map and
// meshTargets carry results from one step to a later one.
struct Converter {
  const gltf::Source& source;
  const tinygltf::Model& in;
  ModelAsset& out;
  std::map<int, std::shared_ptr<Texture>> textures;  // by glTF image index
  std::vector<int> meshTargets;                      // blend shapes per glTF mesh
  std::string readerWarnings;                        // why tinygltf left a picture out

  // Nodes come first because skins and clips check their node numbers against out.nodes.
  // meshTargets gets its size before Mesh writes into it, and Clip reads it for weight channels.
  // The skin check needs meshes and skins both finished.
  void Run() {
    // A prefix test at position 0: "2.0" and "2.1" pass, "20" and "1.2.0" do not.
    if (in.asset.version.rfind("2.", 0) != 0)
      throw FileError("/asset/version", fmt::format("glTF version \"{}\" (only 2.x is supported)", in.asset.version));
    for (const std::string& ext : in.extensionsRequired) {
      if (std::find(std::begin(kSupportedRequired), std::end(kSupportedRequired), ext) == std::end(kSupportedRequired))
        throw FileError("/extensionsRequired", fmt::format("requires the unsupported extension \"{}\"", ext));
    }
    Nodes();
    meshTargets.assign(in.meshes.size(), 0);
    for (size_t i = 0; i < in.meshes.size(); ++i) out.meshes.push_back(Mesh(static_cast<int>(i)));
    for (size_t i = 0; i < in.skins.size(); ++i) out.skins.push_back(Skin(static_cast<int>(i)));
    CheckSkinnedMeshes();
    for (size_t i = 0; i < in.animations.size(); ++i) out.clips.push_back(Clip(static_cast<int>(i)));
  }

  // Fills out.nodes with the same numbering as the file, so that mesh, skin, joint and channel
  // references need no translation. Then links parents and children, proves that the links form
  // trees and picks the roots.
  void Nodes() {
    const size_t n = in.nodes.size();
    // Full size up front: a node writes the parent of its children, which may come later in the
    // list.
    out.nodes.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const tinygltf::Node& src = in.nodes[i];
      ModelNode& node = out.nodes[i];
      const std::string at = fmt::format("/nodes/{}", i);
      node.name = src.name.empty() ? fmt::format("node{}", i) : src.name;
      node.mesh = src.mesh;
      node.skin = src.skin;
      // -1 means none and is kept. The other values are checked here because later steps index
      // meshes and skins with them directly.
      if (src.mesh >= static_cast<int>(in.meshes.size()) || src.mesh < -1)
        throw FileError(at + "/mesh", fmt::format("mesh {} does not exist", src.mesh));
      if (src.skin >= static_cast<int>(in.skins.size()) || src.skin < -1)
        throw FileError(at + "/skin", fmt::format("skin {} does not exist", src.skin));
      float t[3] = {0, 0, 0}, r[4] = {0, 0, 0, 1}, s[3] = {1, 1, 1};
      if (src.matrix.size() == 16) {
        glm::mat4 m;
        // Both glTF and glm store matrices column by column, so the 16 numbers are copied in
        // order.
        for (int k = 0; k < 16; ++k) glm::value_ptr(m)[k] = static_cast<float>(src.matrix[static_cast<size_t>(k)]);
        glm::vec3 scale, translation, skew;
        glm::vec4 perspective;
        glm::quat rotation;
        if (!glm::decompose(m, scale, rotation, translation, skew, perspective))
          throw FileError(at + "/matrix", "the matrix is not a translation, rotation and scale");
        t[0] = translation.x, t[1] = translation.y, t[2] = translation.z;
        r[0] = rotation.x, r[1] = rotation.y, r[2] = rotation.z, r[3] = rotation.w;
        s[0] = scale.x, s[1] = scale.y, s[2] = scale.z;
      } else if (!src.matrix.empty()) {
        throw FileError(at + "/matrix", "a matrix needs 16 numbers");
      }
      // Overwrites the defaults, or the parts taken from a matrix, only when the file gives the
      // property; an absent one leaves them alone. The numbers are tested as doubles, before they
      // are narrowed.
      auto copy = [&](const std::vector<double>& v, float* dst, size_t count, const char* key) {
        if (v.empty()) return;
        if (v.size() != count) throw FileError(at + "/" + key, fmt::format("expected {} numbers", count));
        for (size_t k = 0; k < count; ++k) {
          if (!std::isfinite(v[k])) throw FileError(at + "/" + key, "holds a value that is not finite");
          dst[k] = static_cast<float>(v[k]);
        }
      };
      copy(src.translation, t, 3, "translation");
      copy(src.rotation, r, 4, "rotation");
      copy(src.scale, s, 3, "scale");
      node.position = EnginePoint(t);
      node.rotation = glm::normalize(EngineRotation(r));
      // Falls back to no rotation when w is not a finite number after normalising. glm's
      // constructor takes w first, while glTF stores it last.
      if (!std::isfinite(node.rotation.w)) node.rotation = glm::quat(1, 0, 0, 0);
      // Scale is copied without a sign change: mirroring x on both sides of a scale along the axes
      // cancels out.
      node.scale = {s[0], s[1], s[2]};
      for (size_t c = 0; c < src.children.size(); ++c) {
        const int child = src.children[c];
        if (child < 0 || child >= static_cast<int>(n) || child == static_cast<int>(i))
          throw FileError(fmt::format("{}/children/{}", at, c), fmt::format("node {} cannot be a child here", child));
        // Also catches a child listed twice by the same node, since the first mention has already
        // set its parent.
        if (out.nodes[static_cast<size_t>(child)].parent != -1)
          throw FileError(fmt::format("{}/children/{}", at, c), fmt::format("node {} has two parents", child));
        out.nodes[static_cast<size_t>(child)].parent = static_cast<int>(i);
        node.children.push_back(child);
      }
    }
    // A parent chain that comes back to where it started has no root: the tree would never end.
    for (size_t i = 0; i < n; ++i) {
      int p = out.nodes[i].parent;
      // Without a cycle a chain has at most n - 1 parents, so taking more than n steps proves one.
      // With 3 nodes of which 0 and 1 are each other's parent, the walk from 0 never meets -1 and
      // throws when steps reaches 4.
      for (size_t steps = 0; p != -1; ++steps, p = out.nodes[static_cast<size_t>(p)].parent)
        if (steps > n) throw FileError(fmt::format("/nodes/{}", i), "the node hierarchy has a cycle");
    }
    const int sceneIndex = in.defaultScene >= 0 ? in.defaultScene : 0;
    if (!in.scenes.empty()) {
      if (sceneIndex >= static_cast<int>(in.scenes.size())) throw FileError("/scene", "the default scene does not exist");
      // Only the chosen scene supplies roots. Nodes outside it stay in out.nodes, because removing
      // them would shift the numbers that others refer to.
      for (int r : in.scenes[static_cast<size_t>(sceneIndex)].nodes) {
        if (r < 0 || r >= static_cast<int>(n) || out.nodes[static_cast<size_t>(r)].parent != -1)
          throw FileError(fmt::format("/scenes/{}/nodes", sceneIndex), fmt::format("node {} cannot be a root", r));
        out.roots.push_back(r);
      }
    } else {
      // Without scenes, each node that has no parent becomes a root.
      for (size_t i = 0; i < n; ++i)
        if (out.nodes[i].parent == -1) out.roots.push_back(static_cast<int>(i));
    }
  }

  // Returns null for -1, which means no texture. glTF goes from texture to image; only the image
  // number is used, so textures that name the same image share one Texture. `at` is the place of
  // the reference, for an index that does not exist.
  std::shared_ptr<Texture> TextureOf(int textureIndex, const std::string& at) {
    if (textureIndex < 0) return nullptr;
    if (textureIndex >= static_cast<int>(in.textures.size()))
      throw FileError(at, fmt::format("texture {} does not exist", textureIndex));
    const int source = in.textures[static_cast<size_t>(textureIndex)].source;
    if (source < 0 || source >= static_cast<int>(in.images.size()))
      throw FileError(fmt::format("/textures/{}/source", textureIndex), fmt::format("image {} does not exist", source));
    if (auto it = textures.find(source); it != textures.end()) return it->second;
    const tinygltf::Image& img = in.images[static_cast<size_t>(source)];
    // The width is widened before the multiplication so that the product is not formed in int. A
    // picture that was left undecoded has no matching byte count and ends here, and only if a
    // material uses it.
    if (img.width <= 0 || img.height <= 0 || img.image.size() != static_cast<size_t>(img.width) * img.height * 4)
      throw FileError(fmt::format("/images/{}", source),
                      readerWarnings.empty() ? "the picture could not be decoded"
                                             : fmt::format("the picture could not be decoded: {}", readerWarnings));
    auto t = std::make_shared<Texture>();
    t->width = img.width;
    t->height = img.height;
    t->rgba = img.image;
    // The model's name keeps pictures of different models apart: an unnamed image 2 of model
    // "house" is called "house#image2".
    t->name = fmt::format("{}#{}", out.name, img.name.empty() ? fmt::format("image{}", source) : img.name);
    textures[source] = t;
    return t;
  }

  // Makes a new Material at each call, so primitives with the same glTF material share its texture
  // but not the Material. An index of -1 gives the plain one for the mesh kind.
  std::shared_ptr<Material> MaterialOf(int index, bool skinned) {
    auto m = std::make_shared<Material>(skinned ? "Velkin/Character" : "Velkin/Standard");
    if (index < 0) return m;
    if (index >= static_cast<int>(in.materials.size()))
      throw FileError("/materials", fmt::format("material {} does not exist", index));
    const tinygltf::Material& src = in.materials[static_cast<size_t>(index)];
    const std::string at = fmt::format("/materials/{}", index);
    m->name = src.name;
    // Replaces the shader chosen above, for skinned meshes too.
    if (src.extensions.count("KHR_materials_unlit")) m->shader = "Velkin/Unlit";
    const std::vector<double>& f = src.pbrMetallicRoughness.baseColorFactor;
    // Alpha is coverage, not a colour, so it is clamped but not passed through ToDisplay. Without
    // four numbers the material keeps its default colour.
    if (f.size() == 4) m->color = {ToDisplay(f[0]), ToDisplay(f[1]), ToDisplay(f[2]), static_cast<float>(std::clamp(f[3], 0.0, 1.0))};
    m->mainTexture = TextureOf(src.pbrMetallicRoughness.baseColorTexture.index, at + "/pbrMetallicRoughness/baseColorTexture");
    if (src.alphaMode == "BLEND") m->SetInt("_Transparent", 1);
    if (src.doubleSided) m->SetInt("_Cull", 0);
    return m;
  }

  // An entry that is not a string becomes an empty name instead of being dropped, so that the
  // names keep their positions. ["smile", 7] gives "smile" and "", and Mesh then calls the second
  // "shape1".
  static std::vector<std::string> TargetNames(const tinygltf::Mesh& mesh) {
    std::vector<std::string> names;
    if (!mesh.extras.IsObject() || !mesh.extras.Has("targetNames")) return names;
    const tinygltf::Value& list = mesh.extras.Get("targetNames");
    if (!list.IsArray()) return names;
    for (size_t i = 0; i < list.ArrayLen(); ++i) {
      const tinygltf::Value& v = list.Get(static_cast<int>(i));
      names.push_back(v.IsString() ? v.Get<std::string>() : std::string());
    }
    return names;
  }

  // Joins the primitives of one glTF mesh into a single geometry: one vertex array, one index
  // array, and a submesh with its material for each primitive. Everything appended for a primitive
  // starts at `base`, and its indices are shifted by that much.
  ModelMesh Mesh(int index) {
    const tinygltf::Mesh& src = in.meshes[static_cast<size_t>(index)];
    const std::string at = fmt::format("/meshes/{}", index);
    auto g = std::make_shared<MeshGeometry>();
    g->name = src.name;
    ModelMesh mesh;
    if (src.primitives.empty()) throw FileError(at, "a mesh needs at least one primitive");
    // The first primitive sets the number of blend shapes and the others must match it, since the
    // offsets are laid out with one fixed number of entries per vertex.
    const size_t targets = src.primitives.front().targets.size();
    if (targets > static_cast<size_t>(kMaxBlendShapes))
      throw FileError(at, fmt::format("{} blend shapes (at most {} are supported)", targets, kMaxBlendShapes));
    g->blendShapeNames = TargetNames(src);
    if (!g->blendShapeNames.empty() && g->blendShapeNames.size() != targets)
      throw FileError(at + "/extras/targetNames", fmt::format("{} names for {} blend shapes", g->blendShapeNames.size(), targets));
    g->blendShapeNames.resize(targets);
    for (size_t k = 0; k < targets; ++k)
      if (g->blendShapeNames[k].empty()) g->blendShapeNames[k] = fmt::format("shape{}", k);
    for (double w : src.weights) mesh.defaultWeights.push_back(static_cast<float>(std::clamp(w, 0.0, 1.0)));
    // Brings the list to one weight per shape: missing ones are 0, surplus ones are cut.
    mesh.defaultWeights.resize(targets, 0.0f);
    meshTargets[static_cast<size_t>(index)] = static_cast<int>(targets);

    for (size_t p = 0; p < src.primitives.size(); ++p) {
      const tinygltf::Primitive& prim = src.primitives[p];
      const std::string pat = fmt::format("{}/primitives/{}", at, p);
      // An absent mode (-1) counts as triangles, which is glTF's default.
      if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES)
        throw FileError(pat + "/mode", fmt::format("mode {} is not supported (only triangles)", prim.mode));
      if (prim.targets.size() != targets)
        throw FileError(pat + "/targets", "every primitive of a mesh needs the same blend shapes");
      if (prim.extensions.count("KHR_draco_mesh_compression")) throw FileError(pat, "compressed meshes are not supported");
      auto attr = [&](const char* name) {
        auto it = prim.attributes.find(name);
        return it == prim.attributes.end() ? -1 : it->second;
      };
      const int positionAccessor = attr("POSITION");
      if (positionAccessor < 0) throw FileError(pat + "/attributes", "a primitive needs POSITION");
      if (attr("JOINTS_1") >= 0) throw FileError(pat + "/attributes/JOINTS_1", "more than 4 joint influences a vertex");
      const std::string aat = pat + "/attributes/";
      const std::vector<float> pos = ReadFloats(source, positionAccessor, 3, aat + "POSITION");
      const size_t count = pos.size() / 3;
      // Passes the vector through if it has one element per vertex. The loop below indexes it by
      // vertex without a test: 297 normal floats for 100 vertices fail here as "99 elements for
      // 100 vertices".
      auto sized = [&](std::vector<float> v, int comps, const char* name) {
        if (v.size() != count * static_cast<size_t>(comps))
          throw FileError(aat + name, fmt::format("{} elements for {} vertices", v.size() / static_cast<size_t>(comps), count));
        return v;
      };
      std::vector<float> normals, uvs, weights;
      std::vector<std::uint32_t> joints;
      if (attr("NORMAL") >= 0) normals = sized(ReadFloats(source, attr("NORMAL"), 3, aat + "NORMAL"), 3, "NORMAL");
      if (attr("TEXCOORD_0") >= 0) uvs = sized(ReadFloats(source, attr("TEXCOORD_0"), 2, aat + "TEXCOORD_0"), 2, "TEXCOORD_0");
      const bool skinned = attr("JOINTS_0") >= 0;
      if (skinned != (attr("WEIGHTS_0") >= 0)) throw FileError(aat, "JOINTS_0 and WEIGHTS_0 come together");
      if (skinned) {
        joints = ReadUints(source, attr("JOINTS_0"), 4, aat + "JOINTS_0");
        if (joints.size() != count * 4) throw FileError(aat + "JOINTS_0", "one joint set a vertex is needed");
        weights = sized(ReadFloats(source, attr("WEIGHTS_0"), 4, aat + "WEIGHTS_0"), 4, "WEIGHTS_0");
        g->skinned = true;
      } else if (g->skinned) {
        throw FileError(aat, "every primitive of a skinned mesh needs joints");
      }
      std::vector<std::uint32_t> idx;
      if (prim.indices >= 0) {
        idx = ReadUints(source, prim.indices, 1, pat + "/indices");
      } else {
        // Without an index list the vertices are used in order, each three forming a triangle.
        idx.resize(count);
        for (size_t i = 0; i < count; ++i) idx[i] = static_cast<std::uint32_t>(i);
      }
      if (idx.size() % 3 != 0) throw FileError(pat + "/indices", "the index count is not a multiple of 3");
      std::uint32_t highest = 0;  // a reduction the compiler vectorises; the culprit is looked up on failure
      for (std::uint32_t i : idx) highest = std::max(highest, i);
      if (!idx.empty() && highest >= count) {
        const std::uint32_t i = *std::find_if(idx.begin(), idx.end(), [&](std::uint32_t k) { return k >= count; });
        throw FileError(pat + "/indices", fmt::format("index {} is past the {} vertices", i, count));
      }

      // Taken before this primitive's vertices are added. If 24 are already there, the primitive's
      // index 5 becomes 29 in the shared list.
      const auto base = static_cast<std::uint32_t>(g->vertices.size());
      GrowFor(g->vertices, count);
      for (size_t v = 0; v < count; ++v) {
        SkinVertex sv;
        sv.position = MeshPoint(&pos[v * 3]);
        if (!normals.empty()) sv.normal = MeshPoint(&normals[v * 3]);
        // Turns v over: 0.25 from the top in glTF becomes 0.75.
        if (!uvs.empty()) sv.uv = {uvs[v * 2], 1.0f - uvs[v * 2 + 1]};
        if (skinned) {
          glm::vec4 w(weights[v * 4], weights[v * 4 + 1], weights[v * 4 + 2], weights[v * 4 + 3]);
          // Negative weights become 0 and the rest are scaled to a sum of 1: (2, 1, 1, 0) turns
          // into (0.5, 0.25, 0.25, 0). A sum near zero would divide badly, so the vertex then
          // follows its first joint alone.
          w = glm::max(w, glm::vec4(0.0f));
          const float sum = w.x + w.y + w.z + w.w;
          sv.weights = sum > 1e-6f ? w / sum : glm::vec4(1, 0, 0, 0);
          for (int k = 0; k < 4; ++k) {
            const std::uint32_t j = joints[v * 4 + static_cast<size_t>(k)];
            // Tested before the cast to 8 bits, which would turn joint 259 into 3. It applies to
            // joints with zero weight as well; whether the skin has the joint is left to
            // CheckSkinnedMeshes.
            if (j >= static_cast<std::uint32_t>(kMaxSkinJoints))
              throw FileError(aat + "JOINTS_0", fmt::format("joint {} (at most {} joints are supported)", j, kMaxSkinJoints));
            sv.joints[k] = static_cast<std::uint8_t>(j);
          }
        }
        g->vertices.push_back(sv);
      }
      // Has to run before another primitive is appended: it treats everything from base to the end
      // as this primitive's vertices, and idx is still relative to base.
      if (normals.empty()) SmoothNormals(*g, base, idx);
      // Blend shape offsets, interleaved per vertex.
      g->blendShapeDeltas.resize(g->vertices.size() * targets);
      for (size_t k = 0; k < targets; ++k) {
        const auto& target = prim.targets[k];
        const std::string tat = fmt::format("{}/targets/{}/", pat, k);
        for (const char* key : {"POSITION", "NORMAL"}) {
          auto it = target.find(key);
          if (it == target.end()) continue;
          const std::vector<float> d = ReadFloats(source, it->second, 3, tat + key);
          if (d.size() != count * 3) throw FileError(tat + key, "one offset a vertex is needed");
          for (size_t v = 0; v < count; ++v) {
            // The vertex picks a group of `targets` entries and k the shape within it: vertex 102
            // with 3 shapes and k = 1 is entry 102 * 3 + 1 = 307.
            BlendShapeDelta& delta = g->blendShapeDeltas[(base + v) * targets + k];
            (key[0] == 'P' ? delta.position : delta.normal) = MeshPoint(&d[v * 3]);
          }
        }
      }
      // Must be made before the indices grow, as its first number is where they start: after 36
      // earlier indices, 12 more give {36, 12}.
      Submesh sub{static_cast<std::uint32_t>(g->indices.size()), static_cast<std::uint32_t>(idx.size())};
      GrowFor(g->indices, idx.size());
      const size_t firstIndex = g->indices.size();
      g->indices.resize(firstIndex + idx.size());
      std::uint32_t* to = g->indices.data() + firstIndex;
      for (size_t k = 0; k < idx.size(); ++k) to[k] = base + idx[k];
      g->submeshes.push_back(sub);
      // One material per submesh, in the same order, so that submesh i is drawn with material i.
      mesh.materials.push_back(MaterialOf(prim.material, skinned));
    }
    if (!g->vertices.empty()) {
      // Bounds of the vertices at rest; blend shapes and joints may move them beyond. A mesh
      // without vertices keeps the default bounds.
      g->boundsMin = g->boundsMax = g->vertices.front().position;
      for (const SkinVertex& v : g->vertices) {
        g->boundsMin = glm::min(g->boundsMin, v.position);
        g->boundsMax = glm::max(g->boundsMax, v.position);
      }
    }
    mesh.geometry = std::move(g);
    return mesh;
  }

  // Room for `more` elements, growing as push_back would so that many primitives stay linear.
  template <class V>
  static void GrowFor(V& v, size_t more) {
    // Reserving just what is needed would copy the whole array for each primitive. With size 100,
    // capacity 128 and 40 more, the 28 free places are too few and max(140, 256) reserves 256.
    if (v.capacity() - v.size() < more) v.reserve(std::max(v.size() + more, 2 * v.capacity()));
  }

  // Makes normals for a primitive that has none. The cross product is as long as twice the
  // triangle's area, so large triangles count for more and degenerate ones add nothing. Only
  // vertices shared through the indices are smoothed; separate vertices at the same point keep a
  // hard edge.
  static void SmoothNormals(MeshGeometry& g, std::uint32_t base, const std::vector<std::uint32_t>& idx) {
    for (size_t v = base; v < g.vertices.size(); ++v) g.vertices[v].normal = glm::vec3(0.0f);
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
      SkinVertex& a = g.vertices[base + idx[t]];
      SkinVertex& b = g.vertices[base + idx[t + 1]];
      SkinVertex& c = g.vertices[base + idx[t + 2]];
      const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
      a.normal += n, b.normal += n, c.normal += n;
    }
    for (size_t v = base; v < g.vertices.size(); ++v) {
      const float len = glm::length(g.vertices[v].normal);
      // A vertex that no triangle uses, or whose triangles cancel out, has length 0 and gets an
      // upward normal instead of a division by zero.
      g.vertices[v].normal = len > 0 ? g.vertices[v].normal / len : glm::vec3(0, 1, 0);
    }
  }

  // skin.joints lists node numbers. The joint numbers in the vertices are positions in that list,
  // so its order must stay that of the file, as must inverseBind, which runs parallel to it.
  ModelSkin Skin(int index) {
    const tinygltf::Skin& src = in.skins[static_cast<size_t>(index)];
    const std::string at = fmt::format("/skins/{}", index);
    ModelSkin skin;
    if (src.joints.empty()) throw FileError(at + "/joints", "a skin needs joints");
    if (src.joints.size() > static_cast<size_t>(kMaxSkinJoints))
      throw FileError(at + "/joints", fmt::format("{} joints (at most {} are supported)", src.joints.size(), kMaxSkinJoints));
    for (size_t j = 0; j < src.joints.size(); ++j) {
      if (src.joints[j] < 0 || src.joints[j] >= static_cast<int>(out.nodes.size()))
        throw FileError(fmt::format("{}/joints/{}", at, j), fmt::format("node {} does not exist", src.joints[j]));
      skin.joints.push_back(src.joints[j]);
    }
    // Identity is what glTF prescribes when the file gives no matrices; otherwise each entry is
    // overwritten below.
    skin.inverseBind.assign(skin.joints.size(), glm::mat4(1.0f));
    if (src.inverseBindMatrices >= 0) {
      const std::vector<float> m = ReadFloats(source, src.inverseBindMatrices, 16, at + "/inverseBindMatrices");
      if (m.size() != skin.joints.size() * 16) throw FileError(at + "/inverseBindMatrices", "one matrix a joint is needed");
      // The matrices act on mesh vertices, so they are turned into mesh space like these.
      for (size_t j = 0; j < skin.joints.size(); ++j) skin.inverseBind[j] = MeshMatrix(glm::make_mat4(&m[j * 16]));
    }
    return skin;
  }

  // Only a node ties a mesh to a skin, so joint numbers cannot be checked while either is read. A
  // mesh used by several nodes is checked against each of their skins. Nodes without a mesh or a
  // skin are passed over.
  void CheckSkinnedMeshes() {
    for (size_t i = 0; i < out.nodes.size(); ++i) {
      const ModelNode& node = out.nodes[i];
      if (node.mesh < 0) continue;
      const MeshGeometry& g = *out.meshes[static_cast<size_t>(node.mesh)].geometry;
      if (node.skin < 0) continue;
      const size_t joints = out.skins[static_cast<size_t>(node.skin)].joints.size();
      for (const SkinVertex& v : g.vertices)
        for (int k = 0; k < 4; ++k)
          if (v.weights[k] > 0 && v.joints[k] >= joints)
            throw FileError(fmt::format("/meshes/{}", node.mesh),
                            fmt::format("a vertex names joint {} of a skin with {}", v.joints[k], joints));
    }
  }

  // Reads one animation, resolving each channel to its node and sampler. Keys are converted to the
  // same axes as the node properties they replace, so playback can write them straight into a
  // node.
  AnimationClip Clip(int index) {
    const tinygltf::Animation& src = in.animations[static_cast<size_t>(index)];
    // A named local, not a temporary, because the places below keep a pointer to it; the same goes
    // for cat and sat.
    const gltf::Place at("/animations", static_cast<size_t>(index));
    AnimationClip clip;
    clip.name = src.name.empty() ? fmt::format("animation{}", index) : src.name;
    for (size_t c = 0; c < src.channels.size(); ++c) {
      const tinygltf::AnimationChannel& ch = src.channels[c];
      const gltf::Place cat(at, "/channels", static_cast<long long>(c));
      if (ch.target_node < 0 || ch.target_node >= static_cast<int>(out.nodes.size()))
        throw FileError(gltf::Place(cat, "/target/node"), fmt::format("node {} does not exist", ch.target_node));
      if (ch.sampler < 0 || ch.sampler >= static_cast<int>(src.samplers.size()))
        throw FileError(gltf::Place(cat, "/sampler"), fmt::format("sampler {} does not exist", ch.sampler));
      const tinygltf::AnimationSampler& s = src.samplers[static_cast<size_t>(ch.sampler)];
      const gltf::Place sat(at, "/samplers", ch.sampler);
      AnimationChannel out_;
      out_.node = ch.target_node;
      if (ch.target_path == "translation") out_.path = ChannelPath::Translation, out_.components = 3;
      else if (ch.target_path == "rotation") out_.path = ChannelPath::Rotation, out_.components = 4;
      else if (ch.target_path == "scale") out_.path = ChannelPath::Scale, out_.components = 3;
      else if (ch.target_path == "weights") {
        out_.path = ChannelPath::Weights;
        // A weights channel drives all shapes of the node's mesh at once, so its component count
        // is the number of shapes. A node without a mesh counts as 0 and is refused, which also
        // keeps the divisions by comps below from dividing by zero.
        const int mesh = out.nodes[static_cast<size_t>(ch.target_node)].mesh;
        out_.components = mesh >= 0 ? meshTargets[static_cast<size_t>(mesh)] : 0;
        if (out_.components == 0) throw FileError(gltf::Place(cat, "/target"), "animates blend shapes of a node without any");
      } else {
        throw FileError(gltf::Place(cat, "/target/path"), fmt::format("unsupported path \"{}\"", ch.target_path));
      }
      if (s.interpolation.empty() || s.interpolation == "LINEAR") out_.interpolation = Interpolation::Linear;
      else if (s.interpolation == "STEP") out_.interpolation = Interpolation::Step;
      else if (s.interpolation == "CUBICSPLINE") out_.interpolation = Interpolation::CubicSpline;
      else throw FileError(gltf::Place(sat, "/interpolation"), fmt::format("unsupported interpolation \"{}\"", s.interpolation));
      const gltf::Place input(sat, "/input"), output(sat, "/output");
      out_.times = ReadFloats(source, s.input, 1, input);
      if (out_.times.empty()) throw FileError(input, "a sampler needs at least one key");
      // Strictly rising, so that no two neighbouring keys have a zero interval: 0, 0.5, 0.5 is
      // refused. ReadFloats has already excluded NaN, which would slip through these comparisons.
      for (size_t k = 0; k < out_.times.size(); ++k)
        if (out_.times[k] < 0 || (k > 0 && out_.times[k] <= out_.times[k - 1]))
          throw FileError(input, "key times must rise from 0 or later");
      // A cubic spline stores an in-tangent, the value and an out-tangent for each key.
      const size_t perKey = out_.interpolation == Interpolation::CubicSpline ? 3 : 1;
      const size_t outputCount = gltf::ElementCount(source, s.output, output);
      const size_t comps = static_cast<size_t>(out_.components);
      // Weights are scalars, one per blend shape and key.
      std::vector<float> values = out_.path == ChannelPath::Weights ? ReadFloats(source, s.output, 1, output)
                                                                      : ReadFloats(source, s.output, out_.components, output);
      (void)outputCount;
      // For 10 keys of a cubic translation 10 * 3 * 3 = 90 floats are needed; a linear weights
      // channel with 4 shapes needs 10 * 1 * 4 = 40.
      if (values.size() != out_.times.size() * perKey * comps)
        throw FileError(output, fmt::format("{} values for {} keys", values.size() / comps, out_.times.size()));
      // Steps through tangents as well as values, since a mirrored curve needs mirrored tangents.
      // The signs are those of EnginePoint and EngineRotation: x of a translation, y and z of a
      // rotation. Scales and weights stay unchanged.
      for (size_t v = 0; v < values.size(); v += comps) {
        if (out_.path == ChannelPath::Translation) values[v] = -values[v];
        if (out_.path == ChannelPath::Rotation) values[v + 1] = -values[v + 1], values[v + 2] = -values[v + 2];
      }
      out_.values = std::move(values);
      // The clip lasts until the latest last key of its channels; shorter channels end earlier.
      clip.duration = std::max(clip.duration, out_.times.back());
      clip.channels.push_back(std::move(out_));
    }
    return clip;
  }
};

}  // namespace

// Returns the first match, so with duplicate names the lower index wins. Nodes without a name in
// the file are found as "node" and their number.
int ModelAsset::FindNode(std::string_view nodeName) const {
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].name == nodeName) return static_cast<int>(i);
  return -1;
}

// The pointer leads into this asset's clip list: it is valid only while the asset lives and the
// list is not changed. Null if no clip has the name.
const AnimationClip* ModelAsset::FindClip(std::string_view clipName) const {
  for (const AnimationClip& c : clips)
    if (c.name == clipName) return &c;
  return nullptr;
}

// Returns null on failure and writes the reason to `error`, if given; exceptions derived from
// std::exception do not leave the function. `reader` picks the parser: General skips the plain
// reader, Plain refuses to fall back, and otherwise tinygltf takes what the plain reader declines.
// `name` goes into the asset, `file` only into error texts.
std::shared_ptr<const ModelAsset> LoadGltfModel(std::span<const std::uint8_t> bytes, const std::string& name,
                                                const std::string& file, std::string* error, GltfReader reader) {
  auto fail = [&](const std::string& where, const std::string& what) -> std::shared_ptr<const ModelAsset> {
    if (error) *error = where.empty() ? fmt::format("'{}': {}", file, what) : fmt::format("'{}': {} (at {})", file, what, where);
    return nullptr;
  };
  try {
    // Anything without the four magic bytes, an empty input included, is taken for JSON text.
    const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    if (binary) CheckGlbHeader(bytes);
    // tinygltf takes the length as an unsigned int, and the cast below would cut off a longer one.
    if (bytes.size() > 0xFFFFFFFFu) return fail("", "too large");
    tinygltf::Model gltfModel;
    // Holds a reference to gltfModel, so assigning a new model to it later is fine. The spans are
    // added only after a reader has succeeded, because that assignment would leave earlier ones
    // dangling.
    gltf::Source source{gltfModel, {}};
    std::string warn;
    std::span<const std::uint8_t> bin;
    if (reader != GltfReader::General && binary && gltf::ReadPlainGlb(bytes, gltfModel, bin)) {
      // At most one span on this path, so a view that names a second buffer fails in Locate.
      if (!gltfModel.buffers.empty()) source.buffers.push_back(bin);
    } else {
      if (reader == GltfReader::Plain) return fail("", "not a plain binary glTF");
      gltfModel = tinygltf::Model();  // the plain reader may have filled a part of it
      tinygltf::TinyGLTF general;
      general.SetImageLoader(&DecodeImage, nullptr);
      general.SetFsCallbacks({&NoFile, &SamePath, &RefuseRead, &RefuseWrite, nullptr});
      std::string err;
      const auto size = static_cast<unsigned>(bytes.size());
      const bool ok = binary ? general.LoadBinaryFromMemory(&gltfModel, &err, &warn, bytes.data(), size, "")
                             : general.LoadASCIIFromString(&gltfModel, &err, &warn,
                                                           reinterpret_cast<const char*>(bytes.data()), size, "");
      // Error text counts as a failure even when tinygltf reports success.
      if (!ok || !err.empty()) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        return fail("", fmt::format("not a readable glTF 2.0 file: {}", err.empty() ? "the reader gave no reason" : err));
      }
      for (const tinygltf::Buffer& b : gltfModel.buffers) source.buffers.emplace_back(b.data);
    }
    auto model = std::make_shared<ModelAsset>();
    // Set before the Converter runs, since texture names begin with it.
    model->name = name;
    while (!warn.empty() && (warn.back() == '\n' || warn.back() == ' ')) warn.pop_back();
    // Warnings end up inside a single error message, so they are put on one line.
    std::replace(warn.begin(), warn.end(), '\n', ' ');
    Converter{source, gltfModel, *model, {}, {}, warn}.Run();
    return model;
  } catch (const FileError& e) {
    // FileError is itself a std::exception; it has to be caught first or its place would be lost.
    return fail(e.where, e.what());
  } catch (const std::exception& e) {
    // Covers what the parsers and the standard library throw, such as a failed allocation; there
    // is no place to name.
    return fail("", fmt::format("not a readable glTF 2.0 file: {}", e.what()));
  }
}

}  // namespace engine
