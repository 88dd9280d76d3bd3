/*
 * Checks that JSON files for scenes, materials and post-processing profiles turn into working
 * engine components, and that mistakes in them are reported with file and position. The fixture
 * chains the pieces: Resources reads from a temporary directory, Assets hands out what it reads,
 * ContentLibrary builds scenes with the registered components, and the engine uses that library as
 * its scene source. A test writes its files, loads a scene or a material, then inspects the
 * objects and the collected problems. Files must be written before the load that needs them.
 */
#include <gtest/gtest.h>

#include "platform/content/content_library.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics_components.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/post_process_volume.h"
#include "platform/render/render_asset_library.h"
#include "platform/render/render_components.h"
#include "platform/render/texture.h"
#include "platform/resources/resources.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::TempDir;

namespace {

// What the app's start-up wires: resources for pictures and JSON, render assets over them.
class Assets : public AssetSource, public RenderAssetLibrary {
 public:
  // Both the base class and resources_ are given the same Resources. The reference does not own
  // it, so the Resources object must outlive this one.
  explicit Assets(Resources& r) : RenderAssetLibrary(r), resources_(r) {}
  std::shared_ptr<Texture> LoadTexture(const std::string& path, std::string* error) override {
    // The outcome carries both an asset and an error text. The text is copied out on success as
    // well, so whatever the caller had in *error is replaced, and the pointer must not be null.
    auto result = resources_.TryLoadTexture(path);
    *error = result.error;
    return result.asset;
  }
  std::shared_ptr<Sprite> LoadSprite(const std::string& path, std::string* error) override {
    auto result = resources_.TryLoadSprite(path);
    *error = result.error;
    return result.asset;
  }
  // Audio fails for any path, with a fixed message and a null clip.
  std::shared_ptr<AudioClip> LoadAudio(const std::string&, std::string* error) override {
    *error = "no audio here";
    return nullptr;
  }
  bool TemplateExists(const std::string&) const override { return false; }

 private:
  Resources& resources_;
};

class RenderContent : public EngineTest {
 protected:
  // Members are initialized in the order they are declared, not as listed here: dir first, so its
  // path exists for resources, and then resources for assets. The library is built in the body,
  // after the component types have been registered.
  RenderContent() : resources(dir.Path()), assets(resources) {
    RegisterRenderComponents(registry);
    RegisterPhysicsComponents(registry);
    library = std::make_unique<ContentLibrary>(dir.Path(), registry, &assets);
    engine->SetSceneSource(library.get());
  }
  // This body runs before the members below are destroyed, whereas the base class's engine would
  // otherwise outlive them. Resetting it here keeps the engine from holding a pointer to a library
  // that is already gone.
  ~RenderContent() override { engine.reset(); }

  // Turns the library's problems into plain strings, so a failed comparison prints the messages
  // themselves.
  std::vector<std::string> Problems() {
    std::vector<std::string> out;
    for (auto& p : library->TakeProblems()) out.push_back(p.ToString());
    return out;
  }

  // Keep this order. Later members depend on earlier ones, and destruction runs backwards, so the
  // library goes before the registry and assets it was given, and the directory goes last.
  TempDir dir;
  Resources resources;
  Assets assets;
  ComponentRegistry registry;
  std::unique_ptr<ContentLibrary> library;
};

TEST_F(RenderContent, SceneFilesDescribeCamerasRenderersVolumesAndColliders) {
  // The chair and the table both name this file, which lets the test compare the pointers they end
  // up with.
  dir.Write("MATERIAL/Wood.json", R"({ "shader": "Velkin/Dissolve", "color": "#804020",
    "floats": { "_DissolveHeight": 2 }, "ints": { "_StencilComp": 8 } })");
  dir.Write("POSTPROCESS/Inside.json", R"({ "exposure": 0.5, "saturation": 0.8, "tint": [1, 0.9, 0.8] })");
  dir.Write("scenes/AR.json", R"({ "objects": [
    { "name": "AR Camera", "tag": "MainCamera", "components": [
        { "type": "Camera", "cullingMask": 1793, "clearMode": "SolidColor", "fieldOfView": 52.5 },
        { "type": "SphereCollider", "isTrigger": true, "radius": 0.05 },
        { "type": "PostProcessVolume", "profile": "POSTPROCESS/Inside" } ] },
    { "name": "chair", "components": [ { "type": "MeshRenderer", "mesh": "Box",
        "materials": [ "MATERIAL/Wood", { "shader": "Velkin/Character", "floats": { "_DissolveHeight": -2.4 } } ],
        "lightmapIndex": 1, "lightmapScaleOffset": [0.5, 0.5, 0, 0.5] } ] },
    { "name": "table", "components": [ { "type": "MeshRenderer", "materials": [ "MATERIAL/Wood" ] },
        { "type": "CapsuleCollider", "height": 3, "direction": "Z" } ] },
    { "name": "snow", "components": [ { "type": "ParticleSystem", "looping": true, "playOnAwake": false } ] }
  ] })");
  ASSERT_TRUE(engine->LoadScene("AR"));
  // Comparing with an empty list, instead of asking whether the list is empty, makes a failure
  // show the unexpected problems.
  EXPECT_EQ(Problems(), std::vector<std::string>{});

  Camera* camera = Camera::Main();
  ASSERT_NE(camera, nullptr);
  // 1793 is 1 + 256 + 512 + 1024, that is bits 0, 8, 9 and 10. The default layer and the three
  // named layers together must give exactly those bits.
  EXPECT_EQ(camera->cullingMask,
            MaskOf(kLayerDefault) | MaskFromNames({"ARWorld", "ARVelkin", "AnotherWorld"}));
  EXPECT_EQ(camera->clearMode, CameraClear::SolidColor);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 52.5f);

  auto* volume = camera->GetObject().GetComponent<PostProcessVolume>();
  // Both the component and its profile are checked first, because the lines below dereference
  // them.
  ASSERT_TRUE(volume && volume->profile);
  EXPECT_FLOAT_EQ(volume->profile->exposure, 0.5f);
  // The file gives three numbers for the tint; the missing alpha is filled in as 1.
  EXPECT_EQ(volume->profile->tint, (Color{1, 0.9f, 0.8f, 1}));
  EXPECT_EQ(volume->profile->name, "POSTPROCESS/Inside");

  auto* chair = engine->FindByPath("chair")->GetComponent<MeshRenderer>();
  auto* table = engine->FindByPath("table")->GetComponent<MeshRenderer>();
  // The list mixes a path to a file with a material written inline, and must keep their order. A
  // fatal check is used since the lines below index into it.
  ASSERT_EQ(chair->SharedMaterials().size(), 2u);
  // One file, one asset: both renderers share it.
  EXPECT_EQ(chair->SharedMaterials()[0], table->SharedMaterial());
  EXPECT_EQ(chair->SharedMaterials()[0]->FindInt("_StencilComp"), 8);
  EXPECT_EQ(chair->SharedMaterials()[1]->FindFloat("_DissolveHeight"), -2.4f);
  EXPECT_EQ(chair->lightmapIndex, 1);
  EXPECT_EQ(chair->lightmapScaleOffset, glm::vec4(0.5f, 0.5f, 0, 0.5f));

  auto* capsule = engine->FindByPath("table")->GetComponent<CapsuleCollider>();
  EXPECT_EQ(capsule->direction, CapsuleDirection::Z);
  // Looping does not start the system by itself: with playOnAwake false it is still idle after the
  // load.
  EXPECT_FALSE(engine->FindByPath("snow")->GetComponent<ParticleSystem>()->IsPlaying());

  // The field declarations also serve debug output.
  EXPECT_EQ(registry.Find("MeshRenderer")->Field("materials")->encode(*chair),
            "[\"MATERIAL/Wood\",\"Velkin/Character\"]");
}

TEST_F(RenderContent, MistakesInRenderAssetsNameTheFileAndPlace) {
  dir.Write("MATERIAL/Broken.json",
            "{ \"shader\": \"Velkin/Dissolve\",\n  \"floats\": { \"_DissolveHeight\": \"high\" } }");
  dir.Write("scenes/Bad.json", R"({ "objects": [
    { "name": "a", "components": [ { "type": "MeshRenderer",
        "materials": [ { "shader": "Velkin/Dissolve", "colour": "#FFFFFF" }, "MATERIAL/Broken", "MATERIAL/Missing" ] } ] },
    { "name": "b", "components": [ { "type": "PostProcessVolume", "profile": 3 } ] }
  ] })");
  // Mistakes in assets do not make the load fail. The scene is still built and the mistakes are
  // gathered on the side.
  ASSERT_TRUE(engine->LoadScene("Bad"));
  const auto problems = Problems();
  // The four are the unknown key, the broken file, the missing file and the number given as a
  // profile, in the order they appear in the scene.
  ASSERT_EQ(problems.size(), 4u) << ::testing::PrintToString(problems);
  const std::string scene = (dir.Path() / "scenes/Bad.json").string();
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // message begins with this text; anything may follow it.
  EXPECT_EQ(problems[0].rfind(
                scene + ":3: /objects/0/components/0/materials/0/colour: unknown material key \"colour\"", 0),
            0u)
      << problems[0];
  // The broken asset's own file and line, inside the scene's report.
  EXPECT_NE(problems[1].find(scene + ":3: /objects/0/components/0/materials/1: "), std::string::npos)
      << problems[1];
  EXPECT_NE(problems[1].find("Broken.json:2: /floats/_DissolveHeight: expected a number"), std::string::npos)
      << problems[1];
  EXPECT_NE(problems[2].find("MATERIAL/Missing"), std::string::npos) << problems[2];
  EXPECT_NE(problems[3].find("/objects/1/components/0/profile: expected a post-processing profile"),
            std::string::npos)
      << problems[3];
  // What could be built was built: the renderer keeps its good material.
  auto* a = engine->FindByPath("a")->GetComponent<MeshRenderer>();
  ASSERT_NE(a, nullptr);
  ASSERT_FALSE(a->SharedMaterials().empty());
  // The first entry is the one with the misspelt colour key. The key was reported, but the
  // material was still made with its shader.
  EXPECT_EQ(a->SharedMaterials()[0]->shader, "Velkin/Dissolve");
}

TEST_F(RenderContent, AMaterialFileIsReadAgainOnceNothingHoldsIt) {
  dir.Write("MATERIAL/Glow.json", R"({ "shader": "Velkin/Unlit" })");
  std::string error;
  auto first = assets.LoadMaterial("MATERIAL/Glow", &error);
  ASSERT_TRUE(first) << error;
  // While first is held, asking again gives the same object, not an equal copy.
  EXPECT_EQ(assets.LoadMaterial("MATERIAL/Glow", &error), first);
  // The test's own handle has to go first, or the material would still be in use when unused
  // assets are released.
  first.reset();
  resources.ReleaseUnused();
  // Rewriting the file with another shader shows where the next result comes from: the old name
  // would mean a remembered asset, the new one a fresh read.
  dir.Write("MATERIAL/Glow.json", R"({ "shader": "Velkin/Glow" })");
  auto again = assets.LoadMaterial("MATERIAL/Glow", &error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->shader, "Velkin/Glow");
}

}  // namespace
