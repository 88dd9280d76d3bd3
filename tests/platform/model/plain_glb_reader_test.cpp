// The quick reader for plain binary files against tinygltf: the same engine model from both for
// every shipped model and the test rig, the same located errors for damaged files, and the files
// it does not take still load through tinygltf.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "platform/model/gltf_loader.h"
#include "platform/render/material.h"
#include "platform/render/mesh_geometry.h"
#include "support/gltf_builder.h"

using namespace engine;
using testing_support::GltfBuilder;
using testing_support::RigModel;

namespace {

// The whole file as raw bytes. A path that cannot be opened gives an empty vector rather than an
// error, so the fault shows up later, when the loader is handed no data.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  // The stream buffer iterators take every byte as it is; formatted reading with >> would skip
  // bytes that look like white space.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The rig without its picture: a plain file.
GltfBuilder PlainRig() {
  GltfBuilder g = RigModel();
  // The three removals belong together: the material points into "textures" and the textures into
  // "images", so leaving one of them would leave an index to something that is gone.
  g.doc.erase("images");
  g.doc.erase("textures");
  g.doc["materials"][0]["pbrMetallicRoughness"].erase("baseColorTexture");
  return g;
}

// The first field in which two models differ, "" when none does.
template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  // The size test comes first so that memcmp stays inside both arrays, and the empty test keeps it
  // from being given the null pointer an empty vector may hold. Comparing bytes is stricter than
  // ==: 0.0 and -0.0 differ, while a NaN equals the same NaN. Use it with element types that can
  // be compared as plain memory.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// Walks both models in step and stops at the first mismatch, so later differences stay unreported
// until that one is gone. Counts are compared before each loop, which is what makes indexing b
// with a's index valid. The text is a path into the model, such as "meshes[0].materials[1]", and a
// field added to the model is checked only once it is added here.
std::string FirstDifference(const ModelAsset& a, const ModelAsset& b) {
  auto at = [](const char* what, size_t i) { return std::string(what) + "[" + std::to_string(i) + "]"; };
  if (a.name != b.name) return "name";
  if (a.roots != b.roots) return "roots";
  if (a.nodes.size() != b.nodes.size()) return "nodes";
  for (size_t i = 0; i < a.nodes.size(); ++i) {
    const ModelNode &x = a.nodes[i], &y = b.nodes[i];
    if (x.name != y.name || x.parent != y.parent || x.children != y.children || x.mesh != y.mesh || x.skin != y.skin ||
        x.position != y.position || x.rotation != y.rotation || x.scale != y.scale)
      return at("nodes", i);
  }
  if (a.meshes.size() != b.meshes.size()) return "meshes";
  for (size_t i = 0; i < a.meshes.size(); ++i) {
    const ModelMesh &x = a.meshes[i], &y = b.meshes[i];
    // Both geometries are dereferenced without a test, so a mesh in either model must have one.
    const MeshGeometry &g = *x.geometry, &h = *y.geometry;
    const std::string m = at("meshes", i);
    if (g.name != h.name || g.skinned != h.skinned || g.boundsMin != h.boundsMin || g.boundsMax != h.boundsMax)
      return m + ".geometry";
    if (!SameBytes(g.vertices, h.vertices)) return m + ".vertices";
    if (g.indices != h.indices) return m + ".indices";
    if (!SameBytes(g.submeshes, h.submeshes)) return m + ".submeshes";
    if (g.blendShapeNames != h.blendShapeNames || !SameBytes(g.blendShapeDeltas, h.blendShapeDeltas))
      return m + ".blendShapes";
    if (x.defaultWeights != y.defaultWeights) return m + ".defaultWeights";
    if (x.materials.size() != y.materials.size()) return m + ".materials";
    for (size_t k = 0; k < x.materials.size(); ++k) {
      const Material &p = *x.materials[k], &q = *y.materials[k];
      // The negations turn the two pointers into "has none" flags, so a texture on one side only
      // counts as a difference. When both are missing the second half is true without touching a
      // pointer; when both are there, width and pixels are compared.
      const bool sameTexture = !p.mainTexture == !q.mainTexture &&
                               (!p.mainTexture || (p.mainTexture->width == q.mainTexture->width &&
                                                   p.mainTexture->rgba == q.mainTexture->rgba));
      // Of the material's integer properties just these two are compared. If the loader starts to
      // set another, it has to be added here to be noticed.
      if (p.name != q.name || p.shader != q.shader || p.color.r != q.color.r || p.color.g != q.color.g ||
          p.color.b != q.color.b || p.color.a != q.color.a || !sameTexture ||
          p.FindInt("_Transparent") != q.FindInt("_Transparent") || p.FindInt("_Cull") != q.FindInt("_Cull"))
        return m + "." + at("materials", k);
    }
  }
  if (a.skins.size() != b.skins.size()) return "skins";
  for (size_t i = 0; i < a.skins.size(); ++i)
    if (a.skins[i].joints != b.skins[i].joints || !SameBytes(a.skins[i].inverseBind, b.skins[i].inverseBind))
      return at("skins", i);
  if (a.clips.size() != b.clips.size()) return "clips";
  for (size_t i = 0; i < a.clips.size(); ++i) {
    const AnimationClip &x = a.clips[i], &y = b.clips[i];
    if (x.name != y.name || x.duration != y.duration || x.channels.size() != y.channels.size()) return at("clips", i);
    for (size_t c = 0; c < x.channels.size(); ++c) {
      const AnimationChannel &p = x.channels[c], &q = y.channels[c];
      if (p.node != q.node || p.path != q.path || p.interpolation != q.interpolation || p.components != q.components ||
          !SameBytes(p.times, q.times) || !SameBytes(p.values, q.values))
        return at("clips", i) + "." + at("channels", c);
    }
  }
  return "";
}

struct ModelFile {
  // Becomes the ending of the test's name, where gtest accepts letters, digits and underscores and
  // wants no duplicates. The stem of a shipped model file must therefore keep to that too.
  std::string name;
  // A function instead of the bytes themselves, so that building the list reads no model; each
  // file is read when its own test runs.
  std::function<std::vector<std::uint8_t>()> bytes;
  bool plain;  // the quick reader takes it
};

std::vector<ModelFile> ModelFiles() {
  std::vector<ModelFile> files;
  // A missing folder makes the iterator throw while the list is being built, before any of these
  // tests runs.
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(VELKIN_TEST_CONTENT) / "MODEL"))
    if (entry.path().extension() == ".glb") {
      const std::filesystem::path p = entry.path();
      // The path is captured by value because the lambda outlives the loop. The true is a demand
      // on the content: a shipped model that the quick reader refuses fails its test even if it
      // loads through tinygltf.
      files.push_back({p.stem().string(), [p] { return ReadFile(p); }, true});
    }
  // Directory order is unspecified, so sorting gives the tests the same order on every machine.
  // The rigs are added afterwards and stay at the end.
  std::sort(files.begin(), files.end(), [](const ModelFile& a, const ModelFile& b) { return a.name < b.name; });
  files.push_back({"PlainRig", [] { return PlainRig().Glb(); }, true});
  files.push_back({"RigWithAPicture", [] { return RigModel().Glb(); }, false});
  files.push_back({"RigWithAnExtension", [] {
                     GltfBuilder g = PlainRig();
                     g.doc["extensionsUsed"] = {"KHR_materials_unlit"};
                     g.doc["materials"][0]["extensions"] = {{"KHR_materials_unlit", nlohmann::json::object()}};
                     return g.Glb();
                   }, false});
  files.push_back({"RigWithAnEscapedName", [] {
                     GltfBuilder g = PlainRig();
                     // The quote inside the name has to be written as a backslash escape in the
                     // JSON text, and that escape is what the quick reader does not take.
                     g.doc["nodes"][0]["name"] = "Arm\"ature";
                     return g.Glb();
                   }, false});
  return files;
}

class PlainGlbReader : public ::testing::TestWithParam<ModelFile> {};

TEST_P(PlainGlbReader, GivesTheModelTinygltfGives) {
  const std::vector<std::uint8_t> bytes = GetParam().bytes();
  std::string error;
  // The general reader gives the reference model. It is asserted, not just expected, because the
  // comparison below dereferences both results.
  auto general = LoadGltfModel(bytes, "MODEL/m", "m.glb", &error, GltfReader::General);
  ASSERT_TRUE(general) << error;
  auto any = LoadGltfModel(bytes, "MODEL/m", "m.glb", &error, GltfReader::Any);
  ASSERT_TRUE(any) << error;
  EXPECT_EQ(FirstDifference(*any, *general), "");
  // The comparison above would also pass if Any had fallen back to the general reader, so asking
  // for Plain alone shows whether the quick reader really took the file.
  auto plain = LoadGltfModel(bytes, "MODEL/m", "m.glb", &error, GltfReader::Plain);
  EXPECT_EQ(static_cast<bool>(plain), GetParam().plain) << error;
  if (!plain) {
    EXPECT_NE(error.find("not a plain binary glTF"), std::string::npos) << error;
  }
}

INSTANTIATE_TEST_SUITE_P(Models, PlainGlbReader, ::testing::ValuesIn(ModelFiles()),
                         [](const auto& info) { return info.param.name; });

struct Damage {
  const char* name;
  // Runs before the file is packed, so the chunk lengths fit the spoiled document and the fault
  // lies in its content alone. Either function may be null, and the test skips it then.
  std::function<void(GltfBuilder&)> doc;              // spoils the document, or
  // Runs on the packed bytes, for faults in the container or in the raw JSON text that the builder
  // would not write itself.
  std::function<void(std::vector<std::uint8_t>&)> file;  // the file
  const char* what;
  const char* where;  // "" for the container
};

// Copies in the machine's own byte order, which matches the file's on a little-endian machine.
// memcpy also allows any offset, aligned or not; the caller must make sure that four bytes are
// there.
void Put32(std::vector<std::uint8_t>& b, size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
// The offsets used with this follow the binary glTF layout: total length at 8, JSON chunk length
// at 12, JSON text from 20. The binary chunk's own length comes right after the JSON, at 20 plus
// the JSON length.
std::uint32_t Get32(const std::vector<std::uint8_t>& b, size_t at) {
  std::uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
// The JSON chunk's text in place: changed bytes for bytes, the chunk keeps its length.
std::string_view JsonOf(std::vector<std::uint8_t>& b) { return {reinterpret_cast<char*>(b.data()) + 20, Get32(b, 12)}; }

class PlainGlbDamage : public ::testing::TestWithParam<Damage> {};

// Either way in, the same message, naming the file, the fault and its place.
TEST_P(PlainGlbDamage, GivesTheLocatedErrorTinygltfGives) {
  GltfBuilder g = PlainRig();
  if (GetParam().doc) GetParam().doc(g);
  std::vector<std::uint8_t> bytes = g.Glb();
  if (GetParam().file) GetParam().file(bytes);
  std::string any, general;
  EXPECT_FALSE(LoadGltfModel(bytes, "MODEL/rig", "rig.glb", &any));
  EXPECT_FALSE(LoadGltfModel(bytes, "MODEL/rig", "rig.glb", &general, GltfReader::General));
  EXPECT_EQ(any, general);
  EXPECT_NE(any.find("'rig.glb'"), std::string::npos) << any;
  EXPECT_NE(any.find(GetParam().what), std::string::npos) << any;
  // An empty place skips this check, for faults found before there is an element of the document
  // to point at.
  if (*GetParam().where) {
    EXPECT_NE(any.find(std::string("(at ") + GetParam().where + ")"), std::string::npos) << any;
  }
}

// The document rows name accessors, views and meshes by number, so they depend on the order in
// which the rig builder adds them. Renumbering the rig can move a fault to another element and
// change the expected place.
const Damage kDamage[] = {
    {"TruncatedBinaryChunk", nullptr, [](auto& b) { b.resize(b.size() - 8); }, "truncated", ""},
    {"JsonChunkLongerThanTheFile", nullptr, [](auto& b) { Put32(b, 12, Get32(b, 8)); }, "JSON chunk runs past", ""},
    {"BinaryChunkLongerThanTheFile", nullptr,
     [](auto& b) { Put32(b, 20 + Get32(b, 12), Get32(b, 20 + Get32(b, 12)) + 4); }, "binary chunk runs past", ""},
    {"BufferLongerThanTheBinaryChunk", nullptr, [](auto& b) {
       // The buffer's byteLength, every digit made a 9.
       const std::string_view json = JsonOf(b);
       // The search starts at "buffers" because buffer views carry a byteLength as well. Writing
       // nines over the digits keeps their number, so a length of 1234 would become 9999 and the
       // chunk length in the header stays right. The view looks at the same bytes that are being
       // written, but each digit is tested before it is replaced.
       for (size_t at = json.find_first_of("0123456789", json.find("\"byteLength\"", json.find("\"buffers\"")));
            json[at] >= '0' && json[at] <= '9'; ++at)
         b[20 + at] = '9';
     }, "Invalid `byteLength'", ""},
    {"AccessorOutOfRange", [](auto& g) { g.doc["meshes"][0]["primitives"][0]["attributes"]["NORMAL"] = 515; }, nullptr,
     "accessor 515 does not exist", "/meshes/0/primitives/0/attributes/NORMAL"},
    {"BufferViewOutOfRange", [](auto& g) { g.doc["accessors"][1]["bufferView"] = 99; }, nullptr,
     "buffer view 99 does not exist", "/accessors/1"},
    {"BufferViewOutsideTheBuffer", [](auto& g) { g.doc["bufferViews"][2]["byteOffset"] = 1 << 20; }, nullptr,
     "the view lies outside its buffer", "/bufferViews/2"},
    {"BufferOutOfRange", [](auto& g) { g.doc["bufferViews"][0]["buffer"] = 1; }, nullptr, "buffer 1 does not exist",
     "/bufferViews/0"},
    {"AccessorPastItsView", [](auto& g) { g.doc["accessors"][0]["count"] = 400; }, nullptr,
     "runs past the end of its buffer view", "/accessors/0"},
    {"IndexPastTheVertices",
     [](auto& g) { g.doc["meshes"][0]["primitives"][0]["indices"] = g.Ushorts({0, 1, 7}, "SCALAR", 1); }, nullptr,
     "index 7 is past the 4 vertices", "/meshes/0/primitives/0/indices"},
    {"IndicesWithoutAView", [](auto& g) { g.doc["accessors"][5].erase("bufferView"); }, nullptr, "invalid bufferView", ""},
    {"OddByteStride", [](auto& g) { g.doc["bufferViews"][0]["byteStride"] = 13; }, nullptr, "byteStride", ""},
    {"MissingCount", [](auto& g) { g.doc["accessors"][0].erase("count"); }, nullptr, "'count' property is missing", ""},
    {"BadJson", nullptr, [](auto& b) { b[20 + JsonOf(b).find("\"scene\":") + 8] = '}'; }, "parse error", ""},
    {"ControlCharacterInAName", nullptr, [](auto& b) { b[20 + JsonOf(b).find("Armature")] = '\x01'; }, "parse error",
     ""},
};

INSTANTIATE_TEST_SUITE_P(Damaged, PlainGlbDamage, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

// The file again with its JSON text edited (and padded again).
std::vector<std::uint8_t> WithJson(const std::vector<std::uint8_t>& glb, const std::function<void(std::string&)>& edit) {
  // Works on a copy of the text, so an edit may change its length, which the in-place damage above
  // cannot do. The copy includes the old padding spaces at its end.
  std::string json(glb.begin() + 20, glb.begin() + 20 + Get32(glb, 12));
  edit(json);
  while (json.size() % 4) json += ' ';
  // The first 20 bytes are taken over with their old lengths, which the two Put32 calls below
  // correct. If 100 bytes of JSON grow to 103, one space makes 104 and the total rises by 4,
  // leaving the binary chunk on a multiple of four.
  std::vector<std::uint8_t> out(glb.begin(), glb.begin() + 20);
  out.insert(out.end(), json.begin(), json.end());
  out.insert(out.end(), glb.begin() + 20 + Get32(glb, 12), glb.end());
  Put32(out, 8, static_cast<std::uint32_t>(out.size()));
  Put32(out, 12, static_cast<std::uint32_t>(json.size()));
  return out;
}

void Replace(std::string& text, const std::string& what, const std::string& with) {
  const size_t at = text.find(what);
  // Without this, an edit whose text no longer occurs in the rig would leave the document
  // unchanged. The assertion ends this function only, but the running test is still marked as
  // failed. The texts must match the builder's output exactly, spacing included, and the first
  // occurrence is the one replaced.
  ASSERT_NE(at, std::string::npos) << what;
  text.replace(at, what.size(), with);
}

struct Unusual {
  const char* name;
  std::function<void(std::string&)> edit;
  bool plain;  // the plain reader takes it
};

class PlainGlbUnusual : public ::testing::TestWithParam<Unusual> {};

// Documents at the edge of what the plain reader takes: loaded or refused as tinygltf does, to the
// same model or the same message.
TEST_P(PlainGlbUnusual, GiveWhatTinygltfGives) {
  const std::vector<std::uint8_t> bytes = WithJson(PlainRig().Glb(), GetParam().edit);
  std::string any, general, plain;
  auto a = LoadGltfModel(bytes, "MODEL/rig", "rig.glb", &any);
  auto g = LoadGltfModel(bytes, "MODEL/rig", "rig.glb", &general, GltfReader::General);
  // Agreement is what counts, not success: a row passes this when both ways load and when both
  // refuse.
  ASSERT_EQ(static_cast<bool>(a), static_cast<bool>(g)) << any << general;
  if (a) {
    EXPECT_EQ(FirstDifference(*a, *g), "");
  } else {
    EXPECT_EQ(any, general);
  }
  EXPECT_EQ(static_cast<bool>(LoadGltfModel(bytes, "MODEL/rig", "rig.glb", &plain, GltfReader::Plain)),
            GetParam().plain) << plain;
}

// The flag speaks of the quick reader alone; whether the file loads in the end is for tinygltf to
// decide. Some values are picked to catch a careless reader: 4294967296 cut to 32 bits is 0, the
// very mesh number it replaces, and the late control byte follows twenty good characters.
const Unusual kUnusual[] = {
    {"NonAsciiName", [](auto& j) { Replace(j, "\"Armature\"", "\"Arm\xC3\xA4ture \xE2\x9C\x93\""); }, true},
    {"WhiteSpaceAround", [](auto& j) { j = " \n\t{ " + j.substr(1, j.find_last_not_of(' ')) + "\r\n"; }, true},
    {"UnknownKeysAndExtras", [](auto& j) {
       Replace(j, "\"name\":\"Armature\"", "\"name\":\"Armature\",\"extras\":{\"a\":[1,2.5e-3,null,true,{}]},\"x\":\"y\"");
     }, true},
    {"NodeMatrix", [](auto& j) {
       // The last four numbers of the matrix hold the translation it replaces. The scale beside it
       // makes a node with both forms, which the two readers must resolve alike.
       Replace(j, "\"translation\":[0.5,1,0.25]", "\"matrix\":[1,0,0,0,0,1,0,0,0,0,1,0,0.5,1,0.25,1],\"scale\":[2,2,2]");
     }, true},
    {"InvalidUtf8InAName", [](auto& j) { Replace(j, "Armature", "Arm\xC3ture"); }, false},
    {"ControlByteLateInALongName", [](auto& j) { Replace(j, "Armature", "Armature of the quad\x1f"); }, false},
    {"EscapedName", [](auto& j) { Replace(j, "Armature", "Arm\\u00e4ture"); }, false},
    {"IntegerWrittenAsAFraction", [](auto& j) { Replace(j, "\"mesh\":0", "\"mesh\":0.0"); }, false},
    {"IntegerPast32Bits", [](auto& j) { Replace(j, "\"mesh\":0", "\"mesh\":4294967296"); }, false},
    {"NegativeOffset", [](auto& j) { Replace(j, "\"byteOffset\":0", "\"byteOffset\":-0"); }, false},
    {"NumberTooLarge", [](auto& j) { Replace(j, "[0.5,1,0.25]", "[0.5,1e999,0.25]"); }, false},
    {"StringAmongNumbers", [](auto& j) { Replace(j, "[0.5,1,0.25]", "[0.5,\"1\",0.25]"); }, false},
    {"RepeatedKey", [](auto& j) { Replace(j, "\"scene\":0", "\"scene\":0,\"scene\":0"); }, false},
    {"DeepExtras", [](auto& j) {
       // A hundred lists inside one another, properly closed, so depth is the only unusual thing
       // about them.
       Replace(j, "\"name\":\"Armature\"", "\"name\":\"Armature\",\"extras\":" + std::string(100, '[') + std::string(100, ']'));
     }, false},
    {"TrailingComma", [](auto& j) { Replace(j, "[1,2]", "[1,2,]"); }, false},
    {"TrailingBytes", [](auto& j) { j += "\n{}"; }, false},
    {"SparseAccessor", [](auto& j) {
       Replace(j, "\"count\":4", "\"count\":4,\"sparse\":{\"count\":0,\"indices\":{\"bufferView\":0,\"componentType\":5123},\"values\":{\"bufferView\":0}}");
     }, false},
    {"BufferWithAUri", [](auto& j) { Replace(j, "\"buffers\":[{", "\"buffers\":[{\"uri\":\"data:application/octet-stream;base64,AAAA\","); }, false},
};

INSTANTIATE_TEST_SUITE_P(Documents, PlainGlbUnusual, ::testing::ValuesIn(kUnusual),
                         [](const auto& info) { return std::string(info.param.name); });

// Bytes overwritten at random places anywhere in a plain file: both ways give the same model or
// the same message, and neither crashes nor reads outside the file.
TEST(PlainGlbReaderDamage, RandomBytesGiveTheSameOutcomeBothWays) {
  const std::vector<std::uint8_t> good = PlainRig().Glb();
  // The fixed seed makes a failure repeatable: mt19937 gives the same numbers on every platform,
  // and plain remainders are used instead of the library's distributions, whose results may vary.
  std::mt19937 random(21);
  int loaded = 0;
  for (int i = 0; i < 400; ++i) {
    std::vector<std::uint8_t> bad = good;
    // Spoils one, two or three bytes in turn: i = 0 gives one, 1 gives two, 2 gives three, 3 gives
    // one again. Fewer may really change, since a place can be drawn twice or the new byte can
    // equal the old.
    for (int k = 0; k < 1 + i % 3; ++k) bad[random() % bad.size()] = static_cast<std::uint8_t>(random());
    std::string any, general;
    auto a = LoadGltfModel(bad, "MODEL/rig", "rig.glb", &any);
    auto b = LoadGltfModel(bad, "MODEL/rig", "rig.glb", &general, GltfReader::General);
    // The round number in the message tells which damage to reproduce. A disagreement here ends
    // the test, since there would be no pair of models or messages to compare.
    ASSERT_EQ(static_cast<bool>(a), static_cast<bool>(b)) << i << ": " << any << general;
    if (a) {
      EXPECT_EQ(FirstDifference(*a, *b), "") << i;
      ++loaded;
    } else {
      EXPECT_EQ(any, general) << i;
    }
  }
  // Without a single loaded round the comparison of models above would never have run.
  EXPECT_GT(loaded, 0);  // some damage falls in places that do not matter
}

}  // namespace
