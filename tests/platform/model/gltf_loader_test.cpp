// glTF files made by the tests: what a good one becomes in the engine's frame, and a located error
// (never a crash) for malformed and unsupported ones.
#include "platform/model/gltf_loader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "platform/model/model_pose.h"
#include "platform/render/material.h"
#include "platform/render/mesh_geometry.h"
#include "platform/resources/resources.h"
#include "support/gltf_builder.h"
#include "support/temp_dir.h"

using namespace engine;
using testing_support::GltfBuilder;
using testing_support::RigModel;

namespace {

// The label "rig.glb" is what the error tests look for in the messages.
std::shared_ptr<const ModelAsset> Load(const std::vector<std::uint8_t>& bytes, std::string* error) {
  return LoadGltfModel(bytes, "MODEL/rig", "rig.glb", error);
}

// Compares by component with a tolerance, since turned and mirrored values may be off by rounding
// or be a negative zero.
void ExpectNear(glm::vec3 a, glm::vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(GltfLoader, TheRigComesInTheEnginesFrameWithItsSkinShapesMaterialAndClip) {
  std::string error;
  auto model = Load(RigModel().Glb(), &error);
  ASSERT_TRUE(model) << error;
  ASSERT_EQ(model->nodes.size(), 4u);
  EXPECT_EQ(model->roots, std::vector<int>{0});
  const int hand = model->FindNode("hand.R");
  // Clips, skins and bones refer to nodes by index, so the expectations below rely on the hand
  // being node 2 under node 1.
  ASSERT_EQ(hand, 2);
  EXPECT_EQ(model->nodes[2].parent, 1);
  // x mirrored: the model's left stays its left in a left-handed world.
  ExpectNear(model->nodes[2].position, {-0.5f, 1, 0.25f});

  ASSERT_EQ(model->meshes.size(), 1u);
  const MeshGeometry& g = *model->meshes[0].geometry;
  ASSERT_EQ(g.vertices.size(), 4u);
  // Mesh data turns half round y: the quad's front (+z in glTF) faces -z of the renderer's space.
  ExpectNear(g.vertices[1].position, {-1, 0, 0});
  ExpectNear(g.vertices[0].normal, {0, 0, -1});
  EXPECT_FLOAT_EQ(g.vertices[0].uv.y, 0.0f);  // glTF v = 1 (bottom row) is the engine's v = 0
  EXPECT_EQ(g.vertices[2].joints[0], 1);
  EXPECT_FLOAT_EQ(g.vertices[2].weights.x, 1.0f);
  EXPECT_TRUE(g.skinned);
  EXPECT_EQ(g.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
  ASSERT_EQ(g.submeshes.size(), 1u);
  EXPECT_EQ(g.blendShapeNames, std::vector<std::string>{"mouth_open"});
  ExpectNear(g.blendShapeDeltas[2].position, {0, 0.1f, 0});

  const Material& m = *model->meshes[0].materials.at(0);
  EXPECT_EQ(m.name, "Skin");
  // 0.5 to the power 1/2.2 is about 0.73, while a factor of 1, as in blue, stays 1.
  EXPECT_NEAR(m.color.r, std::pow(0.5f, 1 / 2.2f), 1e-4f);  // linear factor shown as a display colour
  EXPECT_NEAR(m.color.b, 1.0f, 1e-6f);
  ASSERT_TRUE(m.mainTexture);
  EXPECT_EQ(m.mainTexture->width, 2);
  // Pixels take four bytes, so 4 + 1 is the green byte of the second pixel in the first row.
  EXPECT_EQ(m.mainTexture->rgba[4 + 1], 60);

  ASSERT_EQ(model->skins.size(), 1u);
  // These are node indices, and their order is the one that vertex joints and inverse bind
  // matrices count in: joint 1 is node 2, the hand.
  EXPECT_EQ(model->skins[0].joints, (std::vector<int>{1, 2}));
  // The inverse bind matrix takes the joint's bind position (in mesh space) to the joint's origin.
  const glm::vec4 handInMesh(0.5f * -1, 1, 0.25f * -1, 1);
  // The hand at (0.5, 1, 0.25) in glTF becomes (-0.5, 1, -0.25) by the half turn of mesh data,
  // whereas its node above has only x mirrored and keeps z at 0.25. The matrix must fit the first
  // of these, the space the vertices are in.
  ExpectNear(glm::vec3(model->skins[0].inverseBind[1] * handInMesh), {0, 0, 0});

  const AnimationClip* clip = model->FindClip("Raise");
  ASSERT_TRUE(clip);
  EXPECT_FLOAT_EQ(clip->duration, 1.0f);
  EXPECT_FALSE(model->FindClip("Missing"));
}

TEST(GltfLoader, ClipsSampleLinearStepAndCubicSplineKeysAndBlendOverThePose) {
  std::string error;
  auto model = Load(RigModel().Glb(), &error);
  ASSERT_TRUE(model) << error;
  const AnimationClip& clip = *model->FindClip("Raise");
  ModelPose pose;
  // Sampling blends over what the pose already holds, so it is set back to the rest pose before
  // each sample that is checked.
  pose.Reset(*model);
  SampleClip(clip, 0.5f, 1, pose);
  // 45 degrees about z, mirrored with x: the engine's turn about z goes the other way.
  const glm::vec3 up = pose.nodes[1].rotation * glm::vec3(1, 0, 0);
  EXPECT_NEAR(up.x, std::cos(glm::radians(45.0f)), 1e-4f);
  EXPECT_NEAR(up.y, -std::sin(glm::radians(45.0f)), 1e-4f);
  ExpectNear(pose.nodes[2].position, {-0.5f, 2, 0.25f});  // the step key at 0.5 s holds
  EXPECT_NEAR(pose.weights.at(0), 0.5f, 1e-5f);           // Hermite with flat tangents: half way
  pose.Reset(*model);
  SampleClip(clip, 0.49f, 1, pose);
  // Just before the key at 0.5 s the earlier value still holds in full; interpolating would
  // already have brought y close to 2.
  ExpectNear(pose.nodes[2].position, {-0.5f, 1, 0.25f});
  pose.Reset(*model);
  // The clip ends at a turn of 90 degrees and a shape weight of 1, so weight 0.5 over the rest
  // pose leaves 45 degrees and 0.5.
  SampleClip(clip, 1.0f, 0.5f, pose);  // half weight over the rest pose: half the turn and the shape
  const glm::vec3 half = pose.nodes[1].rotation * glm::vec3(1, 0, 0);
  EXPECT_NEAR(half.x, std::cos(glm::radians(45.0f)), 1e-3f);
  EXPECT_NEAR(pose.weights.at(0), 0.5f, 1e-5f);
  pose.Reset(*model);
  SampleClip(clip, 7.0f, 1, pose);  // past the end: the last key
  // The full mirrored turn of -90 degrees takes the x axis to -y. Time 7 in a clip of one second
  // neither wraps round nor extrapolates.
  EXPECT_NEAR((pose.nodes[1].rotation * glm::vec3(1, 0, 0)).y, -1.0f, 1e-4f);
}

TEST(GltfLoader, AJsonFileWithItsBufferInADataUriLoadsAsTheBinaryDoes) {
  const std::string text = RigModel().Text();
  std::string error;
  // The text is handed over as raw bytes like a binary file, so the loader has to tell the two
  // forms apart itself.
  auto model = LoadGltfModel({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, "MODEL/rig",
                             "rig.gltf", &error);
  ASSERT_TRUE(model) << error;
  EXPECT_EQ(model->meshes.at(0).geometry->vertices.size(), 4u);
  EXPECT_TRUE(model->FindClip("Raise"));
}

// One way to spoil a good rig. The fault is put into the document before it is packed, so the
// container itself stays well formed and the loader gets as far as the damaged part.
struct BadCase {
  const char* name;
  std::function<void(GltfBuilder&)> spoil;
  const char* what;   // in the message
  const char* where;  // the place in the document, "" when it is the container
};

class GltfLoaderRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(GltfLoaderRefuses, WithAnErrorNamingTheFileWhatAndWhere) {
  // A fresh rig for each case, so that one case's damage does not carry over into the next.
  GltfBuilder g = RigModel();
  GetParam().spoil(g);
  std::string error;
  EXPECT_FALSE(Load(g.Glb(), &error));
  EXPECT_NE(error.find("rig.glb"), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().what), std::string::npos) << error;
  // An empty place skips this check, for errors that are not tied to a spot in the document.
  if (*GetParam().where) {
    // The closing bracket is left out, so the place is matched as a prefix: "/meshes/0" also
    // accepts a location deeper inside that mesh.
    EXPECT_NE(error.find(std::string("(at ") + GetParam().where), std::string::npos) << error;
  }
}

// A case should break one rule only. Where an edit would break a second one, the lambda mends that
// too, or the loader might report the other error first.
const BadCase kBadCases[] = {
    {"AccessorPastItsView", [](GltfBuilder& g) { g.doc["accessors"][0]["count"] = 400; },
     "runs past the end of its buffer view", "/accessors/0"},
    {"MissingAccessor", [](GltfBuilder& g) { g.doc["meshes"][0]["primitives"][0]["attributes"]["NORMAL"] = 99; },
     "accessor 99 does not exist", "/meshes/0/primitives/0/attributes/NORMAL"},
    {"IndexPastTheVertices",
     [](GltfBuilder& g) { g.doc["meshes"][0]["primitives"][0]["indices"] = g.Ushorts({0, 1, 9}, "SCALAR", 1); },
     "index 9 is past the 4 vertices", "/meshes/0/primitives/0/indices"},
    {"NoPosition", [](GltfBuilder& g) { g.doc["meshes"][0]["primitives"][0]["attributes"].erase("POSITION"); },
     "needs POSITION", "/meshes/0/primitives/0/attributes"},
    {"Lines", [](GltfBuilder& g) { g.doc["meshes"][0]["primitives"][0]["mode"] = 1; }, "only triangles",
     "/meshes/0/primitives/0/mode"},
    {"WrongAccessorType", [](GltfBuilder& g) { g.doc["accessors"][1]["type"] = "VEC2"; }, "component(s)",
     "/accessors/1"},
    {"JointPastTheSkin", [](GltfBuilder& g) {
       // The skin shrinks to one joint while the vertices still name joint 1, and only joint 0 is
       // left.
       g.doc["skins"][0]["joints"] = {1};
       // One identity matrix for the one joint, so the number of matrices still agrees with the
       // number of joints.
       g.doc["skins"][0]["inverseBindMatrices"] = g.Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, "MAT4", 16);
     }, "names joint 1 of a skin with 1",
     "/meshes/0"},
    {"NodeTwoParents", [](GltfBuilder& g) { g.doc["nodes"][0]["children"] = {1, 3, 2}; }, "has two parents",
     "/nodes/1/children/0"},
    {"NodeCycle", [](GltfBuilder& g) {
       // Node 2 is already a child of node 1, so this closes the ring 1, 2, 1.
       g.doc["nodes"][2]["children"] = {1};
       // Takes node 1 away from node 0; otherwise it would have two parents, 0 and 2, which is a
       // different error.
       g.doc["nodes"][0]["children"] = {3};
       // The scene starts at node 0, which no longer leads to the ring, so the cycle has to be
       // found among the nodes outside the scene's tree as well.
       g.doc["scenes"][0]["nodes"] = {0};
     }, "has a cycle", "/nodes/1"},
    {"KeysGoBack", [](GltfBuilder& g) { g.doc["animations"][0]["samplers"][0]["input"] = g.Floats({1, 0}, "SCALAR", 1); },
     "must rise", "/animations/0/samplers/0/input"},
    {"TooFewKeyValues", [](GltfBuilder& g) { g.doc["animations"][0]["samplers"][1]["output"] = g.Floats({0, 0, 0}, "VEC3", 3); },
     "values for 2 keys", "/animations/0/samplers/1/output"},
    {"UnknownInterpolation", [](GltfBuilder& g) { g.doc["animations"][0]["samplers"][0]["interpolation"] = "BOUNCY"; },
     "unsupported interpolation", "/animations/0/samplers/0/interpolation"},
    {"WeightsOnANodeWithoutShapes",
     [](GltfBuilder& g) { g.doc["animations"][0]["channels"][2]["target"]["node"] = 1; }, "without any",
     "/animations/0/channels/2/target"},
    {"RequiredExtension", [](GltfBuilder& g) { g.doc["extensionsRequired"] = {"KHR_draco_mesh_compression"}; },
     "unsupported extension", "/extensionsRequired"},
    {"ExternalBuffer", [](GltfBuilder& g) { g.doc["images"][0] = {{"uri", "../../../etc/passwd.png"}}; },
     "Failed to load external", "/images/0"},
    {"TooManyBlendShapes", [](GltfBuilder& g) {
       auto& p = g.doc["meshes"][0]["primitives"][0];
       // Five copies of the rig's one target, one more than the limit of 4. Copies of a good
       // target bring in no other error.
       p["targets"] = {p["targets"][0], p["targets"][0], p["targets"][0], p["targets"][0], p["targets"][0]};
       // The names in extras were written for one shape and would disagree with five.
       g.doc["meshes"][0].erase("extras");
     }, "at most 4", "/meshes/0"},
    {"TargetNamesDisagree", [](GltfBuilder& g) { g.doc["meshes"][0]["extras"]["targetNames"] = {"a", "b"}; },
     "2 names for 1 blend shapes", "/meshes/0/extras/targetNames"},
    {"NotAPngPicture", [](GltfBuilder& g) {
       const char jpeg[] = "\xFF\xD8\xFF\xE0 not really";
       // sizeof counts the string's closing zero too, which does no harm as the picture is refused
       // by its content.
       g.doc["images"][0]["bufferView"] = g.View(jpeg, sizeof jpeg);
     }, "not a PNG", ""},
    {"NotFiniteTranslation", [](GltfBuilder& g) {
       // Two keys of three values, so the count is right and only the NaN can be refused. The
       // accessor is a new one added by the builder, so the expected place leaves its index open.
       g.doc["animations"][0]["samplers"][1]["output"] = g.Floats({0, 0, 0, NAN, 0, 0}, "VEC3", 3);
     }, "not finite", "/accessors/"},
};

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Malformed, GltfLoaderRefuses, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GltfLoader, BrokenContainersAreErrorsNotCrashes) {
  const std::vector<std::uint8_t> good = RigModel().Glb();
  std::string error;
  // Every truncation.
  for (size_t n = 0; n < good.size(); n += 7) {
    // Lengths 0, 7, 14 and so on put the cut in the header, in the JSON and in the binary data,
    // with the empty file as the first case.
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
    error.clear();
    EXPECT_FALSE(Load(cut, &error)) << n;
    EXPECT_FALSE(error.empty());
  }
  // Bytes overwritten at random places: loaded or refused, never a crash or a read past the buffers.
  std::mt19937 random(17);
  // The generator has a fixed seed and its sequence is set by the standard, so a failing round
  // comes back in the next run.
  for (int i = 0; i < 300; ++i) {
    std::vector<std::uint8_t> bad = good;
    for (int k = 0; k < 4; ++k) bad[random() % bad.size()] = static_cast<std::uint8_t>(random());
    error.clear();
    // Damage to a colour or a coordinate can still leave a valid file, so success is accepted here
    // and only a refusal has its message checked.
    if (!Load(bad, &error)) {
      EXPECT_NE(error.find("rig.glb"), std::string::npos) << error;
    }
  }
  // In turn: nothing at all, unclosed JSON, an array where an object is needed, a version other
  // than 2, and the binary format's first four bytes with nothing after them.
  for (const char* text : {"", "{", "[]", "{\"asset\":{\"version\":\"1.0\"}}", "glTF"}) {
    error.clear();
    EXPECT_FALSE(LoadGltfModel({reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)}, "m", "m.gltf", &error));
    EXPECT_NE(error.find("m.gltf"), std::string::npos) << text << ": " << error;
  }
}

TEST(GltfLoader, ModelsAreResourcesByPath) {
  testing_support::TempDir dir;
  const std::vector<std::uint8_t> glb = RigModel().Glb();
  dir.Write("MODEL/rig.glb", std::string(glb.begin(), glb.end()));
  // Begins as a binary glTF does, but its 8 bytes are fewer than the 12 of the header.
  dir.Write("MODEL/broken.glb", "glTF....");
  Resources resources(dir.Path());
  LoadResult<const ModelAsset> rig = resources.TryLoadModel("MODEL/rig");
  ASSERT_TRUE(rig) << rig.error;
  EXPECT_EQ(rig.asset->name, "MODEL/rig");
  // Compares the pointers, not the contents: a second load must share the model already in memory.
  EXPECT_EQ(resources.TryLoadModel("MODEL/rig").asset, rig.asset);  // resident: the same asset
  EXPECT_TRUE(resources.IsResident("MODEL/rig"));
  LoadResult<const ModelAsset> broken = resources.TryLoadModel("MODEL/broken");
  EXPECT_FALSE(broken);
  EXPECT_NE(broken.error.find("broken.glb"), std::string::npos) << broken.error;
  // A path that climbs out of the content folder gives no model.
  EXPECT_FALSE(resources.TryLoadModel("../outside"));
}

}  // namespace
