/*
 * Parses a binary glTF into a tinygltf model by pulling values from a forward JSON cursor.
 * ReadPlainGlb splits the container with Chunks, then Walk goes through the top-level object and
 * hands its known keys to per-type functions, which fill elements that List has just appended.
 * Members remembers which keys an object had, so required ones are checked once the object has
 * been walked. The per-type functions return no status: they call Fail on the shared cursor, and
 * ReadPlainGlb asks for the outcome at the end. Primitive indices are checked last, because
 * accessors may follow meshes in the document.
 */
#include "platform/model/plain_glb_reader.h"

#include <cstring>
#include <string_view>

#include "platform/model/json_cursor.h"

namespace engine::gltf {
namespace {

// The caller must have checked that four bytes exist at that offset. memcpy copes with unaligned
// offsets; the bytes are taken in the machine's own order, which fits the little-endian format on
// little-endian machines.
std::uint32_t U32(std::span<const std::uint8_t> b, size_t at) {
  std::uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// The JSON and binary chunks of a well-formed container (as strict as the general reader and the
// loader's own header check together).
bool Chunks(std::span<const std::uint8_t> file, std::string_view& json, std::span<const std::uint8_t>& bin) {
  // 20 bytes are the 12-byte file header plus the 8-byte header of the first chunk, so the size
  // test has to come first: it keeps the reads at 4, 8, 12 and 16 in range.
  if (file.size() < 20 || std::memcmp(file.data(), "glTF", 4) != 0 || U32(file, 4) != 2) return false;
  // Widened to 64 bits so that the sums below cannot wrap: a chunk length of 0xFFFFFFFF gives an
  // end beyond the file instead of a small number.
  const std::uint64_t length = U32(file, 8), jsonLength = U32(file, 12);
  const std::uint64_t jsonEnd = 20 + jsonLength;
  // Since 20 is a multiple of four, the test on jsonEnd demands a JSON length that is one too. The
  // stated length may be shorter than the file; bytes after it are ignored.
  if (length > file.size() || jsonLength < 4 || jsonEnd > length || jsonEnd % 4 != 0 || U32(file, 16) != 0x4E4F534A)
    return false;
  json = {reinterpret_cast<const char*>(file.data()) + 20, static_cast<size_t>(jsonLength)};
  bin = {};
  // No binary chunk is acceptable at this point. A document that then declares a buffer is
  // rejected in ReadPlainGlb, as its length cannot fit an empty bin.
  if (jsonEnd == length) return true;
  // Room for a chunk header and the smallest data, four bytes. With 100 bytes of JSON, jsonEnd is
  // 120: the length sits at 120, the type at 124, the data at 128, and the container must reach at
  // least 132.
  if (jsonEnd + 12 > length) return false;
  const std::uint64_t binLength = U32(file, jsonEnd);
  if (binLength < 4 || binLength % 4 != 0 || jsonEnd + 8 + binLength > length || U32(file, jsonEnd + 4) != 0x004E4942)
    return false;
  bin = file.subspan(jsonEnd + 8, binLength);
  return true;
}

// Which of an object's known member names a key is (-1 for another); a name met twice fails.
struct Members {
  std::span<const std::string_view> names;
  // One bit per entry of names, so a list can hold at most 32 names; the longest here, the
  // top-level one, has 18.
  std::uint32_t seen = 0;

  int Of(JsonCursor& c, std::string_view key) {
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] != key) continue;
      // The shift binds tighter than the mask, so this tests bit i alone. With seen at binary 101,
      // a second key of index 2 fails; its index is still returned, and the callback still
      // consumes the value.
      if (seen >> i & 1u) c.Fail();
      seen |= 1u << i;
      return static_cast<int>(i);
    }
    return -1;
  }
  bool Has(int i) const { return (seen >> i & 1u) != 0; }
};

// Walks an object, calling member(index, key) for each key; the callee reads (or skips) its value.
template <class F>
Members Walk(JsonCursor& c, std::span<const std::string_view> names, F member) {
  Members m{names};
  std::string_view key;
  // When no object is entered, no bits are set, so the callers' Has tests treat their required
  // keys as missing.
  if (!c.EnterObject()) return m;
  while (c.NextMember(key)) member(m.Of(c, key), key);
  return m;
}

// The callback must consume exactly one value per call, or the cursor falls out of step with the
// array.
template <class F>
void Each(JsonCursor& c, F element) {
  if (!c.EnterArray()) return;
  while (c.NextElement()) element();
}

// The length is not checked here; Pbr and Material, which need a fixed number of values, test it
// themselves.
std::vector<double> Numbers(JsonCursor& c) {
  std::vector<double> v;
  Each(c, [&] { v.push_back(c.Number()); });
  return v;
}

std::vector<int> Ints(JsonCursor& c) {
  std::vector<int> v;
  Each(c, [&] { v.push_back(c.Int()); });
  return v;
}

std::string Text(JsonCursor& c) { return std::string(c.String()); }

// The attributes of a primitive or of one of its morph targets.
std::map<std::string, int> Attributes(JsonCursor& c) {
  std::map<std::string, int> out;
  std::string_view key;
  if (!c.EnterObject()) return out;
  while (c.NextMember(key)) out[std::string(key)] = c.Int();
  return out;
}

void Asset(JsonCursor& c, tinygltf::Asset& a) {
  static constexpr std::string_view kNames[] = {"version", "extensions"};
  const Members m = Walk(c, kNames, [&](int i, std::string_view) {
    if (i == 0) a.version = Text(c);
    else if (i == 1) c.Fail();
    else c.Skip();
  });
  if (!m.Has(0)) c.Fail();
}

// The length goes to the caller's variable, not into the tinygltf buffer, because ReadPlainGlb
// needs it to trim bin.
void Buffer(JsonCursor& c, size_t& byteLength) {
  static constexpr std::string_view kNames[] = {"byteLength", "uri", "extensions"};
  const Members m = Walk(c, kNames, [&](int i, std::string_view) {
    if (i == 0) byteLength = c.Unsigned();
    else if (i > 0) c.Fail();  // data elsewhere than in the binary chunk
    else c.Skip();
  });
  if (!m.Has(0)) c.Fail();
}

void BufferView(JsonCursor& c, tinygltf::BufferView& v) {
  static constexpr std::string_view kNames[] = {"buffer", "byteOffset", "byteLength", "byteStride", "extensions"};
  const Members m = Walk(c, kNames, [&](int i, std::string_view) {
    switch (i) {
      case 0: v.buffer = c.Int(); break;
      case 1: v.byteOffset = c.Unsigned(); break;
      case 2: v.byteLength = c.Unsigned(); break;
      case 3: v.byteStride = c.Unsigned(); break;
      case 4: c.Fail(); break;
      default: c.Skip();
    }
  });
  // An absent stride keeps its default of 0 and passes, as does 12; 14 and 256 fail. Offset and
  // length are not compared with the buffer here.
  if (!m.Has(0) || !m.Has(2) || v.byteStride > 252 || v.byteStride % 4 != 0) c.Fail();
}

// An unknown name gives -1, which Accessor turns into a failure.
int AccessorType(std::string_view t) {
  static constexpr std::pair<std::string_view, int> kTypes[] = {
      {"SCALAR", TINYGLTF_TYPE_SCALAR}, {"VEC2", TINYGLTF_TYPE_VEC2}, {"VEC3", TINYGLTF_TYPE_VEC3},
      {"VEC4", TINYGLTF_TYPE_VEC4},     {"MAT2", TINYGLTF_TYPE_MAT2}, {"MAT3", TINYGLTF_TYPE_MAT3},
      {"MAT4", TINYGLTF_TYPE_MAT4}};
  for (const auto& [name, type] : kTypes)
    if (name == t) return type;
  return -1;
}

void Accessor(JsonCursor& c, tinygltf::Accessor& a) {
  static constexpr std::string_view kNames[] = {"bufferView", "byteOffset", "normalized", "componentType",
                                                "count",      "type",       "sparse",     "extensions"};
  // Kept at full width until its range is checked: cast to int straight away, 4294972422 would
  // typically become 5126, a valid float type.
  std::uint64_t componentType = 0;
  const Members m = Walk(c, kNames, [&](int i, std::string_view) {
    switch (i) {
      case 0: a.bufferView = c.Int(); break;
      case 1: a.byteOffset = c.Unsigned(); break;
      case 2: a.normalized = c.Bool(); break;
      case 3: componentType = c.Unsigned(); break;
      case 4: a.count = c.Unsigned(); break;
      case 5: a.type = AccessorType(c.String()); break;
      case 6:
      case 7: c.Fail(); break;
      default: c.Skip();
    }
  });
  // A missing bufferView is let through here; IndicesHaveViews rejects it just for accessors that
  // serve as primitive indices.
  if (!m.Has(3) || !m.Has(4) || !m.Has(5) || a.type < 0 || componentType < TINYGLTF_COMPONENT_TYPE_BYTE ||
      componentType > TINYGLTF_COMPONENT_TYPE_DOUBLE)
    return c.Fail();
  a.componentType = static_cast<int>(componentType);
}

void Primitive(JsonCursor& c, tinygltf::Primitive& p) {
  static constexpr std::string_view kNames[] = {"attributes", "indices", "material", "mode", "targets", "extensions"};
  // The key is optional, so the default is set before the walk and a mode in the document
  // overwrites it.
  p.mode = TINYGLTF_MODE_TRIANGLES;
  const Members m = Walk(c, kNames, [&](int i, std::string_view) {
    switch (i) {
      case 0: p.attributes = Attributes(c); break;
      case 1: p.indices = c.Int(); break;
      case 2: p.material = c.Int(); break;
      case 3: p.mode = c.Int(); break;
      case 4: Each(c, [&] { p.targets.push_back(Attributes(c)); }); break;
      case 5: c.Fail(); break;
      default: c.Skip();
    }
  });
  if (!m.Has(0)) c.Fail();
}

// Only extras.targetNames is read (the blend shape names); the rest of the extras is skipped.
tinygltf::Value MeshExtras(JsonCursor& c) {
  static constexpr std::string_view kNames[] = {"targetNames"};
  tinygltf::Value::Object extras;
  Walk(c, kNames, [&](int i, std::string_view) {
    if (i != 0) return c.Skip();
    tinygltf::Value::Array names;
    Each(c, [&] { names.emplace_back(Text(c)); });
    extras["targetNames"] = tinygltf::Value(std::move(names));
  });
  // Without targetNames this is an empty object, not a null value.
  return tinygltf::Value(std::move(extras));
}

void Mesh(JsonCursor& c, tinygltf::Mesh& mesh) {
  static constexpr std::string_view kNames[] = {"name", "primitives", "weights", "extras", "extensions"};
  Walk(c, kNames, [&](int i, std::string_view) {
    switch (i) {
      case 0: mesh.name = Text(c); break;
      // The new element is filled in place through its reference, which stays valid because
      // Primitive does not add to mesh.primitives.
      case 1: Each(c, [&] { Primitive(c, mesh.primitives.emplace_back()); }); break;
      case 2: mesh.weights = Numbers(c); break;
      case 3: mesh.extras = MeshExtras(c); break;
      case 4: c.Fail(); break;
      default: c.Skip();
    }
  });
}

void Node(JsonCursor& c, tinygltf::Node& n) {
  static constexpr std::string_view kNames[] = {"name",  "skin",        "mesh",     "matrix",    "rotation",
                                                "scale", "translation", "children", "extensions"};
  const Members m = Walk(c, kNames, [&](int i, std::string_view) {
    switch (i) {
      case 0: n.name = Text(c); break;
      case 1: n.skin = c.Int(); break;
      case 2: n.mesh = c.Int(); break;
      case 3: n.matrix = Numbers(c); break;
      case 4: n.rotation = Numbers(c); break;
      case 5: n.scale = Numbers(c); break;
      case 6: n.translation = Numbers(c); break;
      case 7: n.children = Ints(c); break;
      case 8: c.Fail(); break;
      default: c.Skip();
    }
  });
  // Done after the walk because keys come in any order: a rotation may follow the matrix.
  if (m.Has(3)) n.rotation.clear(), n.scale.clear(), n.translation.clear();  // a matrix wins over the parts
}

void Scene(JsonCursor& c, tinygltf::Scene& s) {
  static constexpr std::string_view kNames[] = {"nodes", "extensions"};
  Walk(c, kNames, [&](int i, std::string_view) {
    if (i == 0) s.nodes = Ints(c);
    else if (i == 1) c.Fail();
    else c.Skip();
  });
}

void Pbr(JsonCursor& c, tinygltf::PbrMetallicRoughness& pbr) {
  static constexpr std::string_view kNames[] = {"baseColorFactor", "baseColorTexture", "metallicRoughnessTexture",
                                                "extensions"};
  Walk(c, kNames, [&](int i, std::string_view) {
    if (i == 0) {
      pbr.baseColorFactor = Numbers(c);
      // This runs when the key is present; without it the material keeps tinygltf's default
      // colour. Keys outside the list, such as metallicFactor, are skipped.
      if (pbr.baseColorFactor.size() != 4) c.Fail();
    } else if (i > 0) {
      c.Fail();
    } else {
      c.Skip();
    }
  });
}

void Material(JsonCursor& c, tinygltf::Material& mat) {
  static constexpr std::string_view kNames[] = {
      "name",          "pbrMetallicRoughness", "emissiveFactor",  "alphaMode", "doubleSided",
      "normalTexture", "occlusionTexture",     "emissiveTexture", "extensions"};
  Walk(c, kNames, [&](int i, std::string_view) {
    switch (i) {
      case 0: mat.name = Text(c); break;
      case 1: Pbr(c, mat.pbrMetallicRoughness); break;
      case 2:
        mat.emissiveFactor = Numbers(c);
        if (mat.emissiveFactor.size() != 3) c.Fail();
        break;
      case 3: mat.alphaMode = Text(c); break;
      case 4: mat.doubleSided = c.Bool(); break;
      // Unlike most switches here, the default fails, so unknown keys need their own case. A name
      // added to the list without a case makes files that use it fall back to the general reader.
      case -1: c.Skip(); break;
      default: c.Fail();  // textures and extensions
    }
  });
}

void Channel(JsonCursor& c, tinygltf::AnimationChannel& ch) {
  static constexpr std::string_view kNames[] = {"sampler", "target", "extensions"};
  static constexpr std::string_view kTarget[] = {"node", "path", "extensions"};
  const Members m = Walk(c, kNames, [&](int i, std::string_view) {
    if (i == 0) {
      ch.sampler = c.Int();
    } else if (i == 1) {
      // The target has its own Members, so an extensions key here is not mistaken for a repeat of
      // the channel's.
      const Members t = Walk(c, kTarget, [&](int k, std::string_view) {
        if (k == 0) ch.target_node = c.Int();
        else if (k == 1) ch.target_path = Text(c);
        else if (k == 2) c.Fail();
        else c.Skip();
      });
      // The format lets a channel omit its node; such a file is turned down here.
      if (!t.Has(0) || !t.Has(1)) c.Fail();
    } else if (i == 2) {
      c.Fail();
    } else {
      c.Skip();
    }
  });
  if (!m.Has(0) || !m.Has(1)) c.Fail();
}

void Sampler(JsonCursor& c, tinygltf::AnimationSampler& s) {
  static constexpr std::string_view kNames[] = {"input", "output", "interpolation", "extensions"};
  const Members m = Walk(c, kNames, [&](int i, std::string_view) {
    switch (i) {
      case 0: s.input = c.Int(); break;
      case 1: s.output = c.Int(); break;
      case 2: s.interpolation = Text(c); break;
      case 3: c.Fail(); break;
      default: c.Skip();
    }
  });
  // Interpolation may be absent and then keeps the value tinygltf's constructor gives it.
  if (!m.Has(0) || !m.Has(1)) c.Fail();
}

void Animation(JsonCursor& c, tinygltf::Animation& a) {
  static constexpr std::string_view kNames[] = {"name", "channels", "samplers", "extensions"};
  Walk(c, kNames, [&](int i, std::string_view) {
    switch (i) {
      case 0: a.name = Text(c); break;
      case 1: Each(c, [&] { Channel(c, a.channels.emplace_back()); }); break;
      case 2: Each(c, [&] { Sampler(c, a.samplers.emplace_back()); }); break;
      case 3: c.Fail(); break;
      default: c.Skip();
    }
  });
}

void Skin(JsonCursor& c, tinygltf::Skin& s) {
  static constexpr std::string_view kNames[] = {"joints", "inverseBindMatrices", "extensions"};
  const Members m = Walk(c, kNames, [&](int i, std::string_view) {
    if (i == 0) s.joints = Ints(c);
    else if (i == 1) s.inverseBindMatrices = c.Int();
    else if (i == 2) c.Fail();
    else c.Skip();
  });
  // The format makes inverseBindMatrices optional, but a skin without them is left to the general
  // reader.
  if (!m.Has(0) || !m.Has(1)) c.Fail();
}

// Appends a default element and lets read fill it in place, so read must not grow the same vector.
// Elements stay in the list even when reading them fails.
template <class T, class F>
void List(JsonCursor& c, std::vector<T>& out, F read) {
  Each(c, [&] { read(c, out.emplace_back()); });
}

// What the general reader checks after reading the document: a primitive's indices name an
// accessor with a buffer view.
bool IndicesHaveViews(const tinygltf::Model& m) {
  for (const tinygltf::Mesh& mesh : m.meshes)
    for (const tinygltf::Primitive& p : mesh.primitives) {
      // A negative index, the default when the key is absent, means the primitive is drawn without
      // indices.
      if (p.indices < 0) continue;
      if (static_cast<size_t>(p.indices) >= m.accessors.size()) return false;
      const int view = m.accessors[static_cast<size_t>(p.indices)].bufferView;
      if (view < 0 || static_cast<size_t>(view) >= m.bufferViews.size()) return false;
    }
  return true;
}

}  // namespace

// Pass an empty model, since the lists are appended to. After false, model and bin may hold
// partial results and should not be used. The file's bytes must outlive bin, which points into
// them.
bool ReadPlainGlb(std::span<const std::uint8_t> file, tinygltf::Model& model, std::span<const std::uint8_t>& bin) {
  std::string_view json;
  if (!Chunks(file, json, bin)) return false;
  static constexpr std::string_view kNames[] = {
      "asset",     "buffers",    "bufferViews", "accessors",      "meshes",             "nodes",
      "scenes",    "scene",      "materials",   "animations",     "skins",              "extensionsUsed",
      "extensionsRequired", "extensions", "images", "textures", "samplers", "cameras"};
  JsonCursor c(json);
  size_t bufferLength = 0;
  const Members m = Walk(c, kNames, [&](int i, std::string_view) {
    switch (i) {
      case 0: Asset(c, model.asset); break;
      // The lambda passes bufferLength along, which List's two-argument call cannot. With several
      // buffers the last length would win, but more than one is rejected below.
      case 1: List(c, model.buffers, [&](JsonCursor& cc, tinygltf::Buffer&) { Buffer(cc, bufferLength); }); break;
      case 2: List(c, model.bufferViews, BufferView); break;
      case 3: List(c, model.accessors, Accessor); break;
      case 4: List(c, model.meshes, Mesh); break;
      case 5: List(c, model.nodes, Node); break;
      case 6: List(c, model.scenes, Scene); break;
      case 7: model.defaultScene = c.Int(); break;
      case 8: List(c, model.materials, Material); break;
      case 9: List(c, model.animations, Animation); break;
      case 10: List(c, model.skins, Skin); break;
      case -1: c.Skip(); break;
      default: c.Fail();  // extensions, pictures, cameras: the general reader's business
    }
  });
  if (c.Failed() || !c.AtEnd() || !m.Has(0) || model.buffers.size() > 1) return false;
  if (model.buffers.empty()) {
    bin = {};
  } else {
    // The chunk may be longer than the buffer because of padding: a byteLength of 1002 in a chunk
    // of 1004 leaves bin with 1002 bytes.
    if (bufferLength == 0 || bufferLength > bin.size()) return false;
    bin = bin.first(bufferLength);
  }
  return IndicesHaveViews(model);
}

}  // namespace engine::gltf
