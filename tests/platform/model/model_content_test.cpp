// A model named by a template node becomes an object tree: joints are objects that the template's
// own children can ride on, meshes are renderers bound to the joint objects, and references reach
// the model's objects by path. Bad models and joints are reported where the template names them.
#include <gtest/gtest.h>

#include "platform/content/content_library.h"
#include "platform/model/model_animator.h"
#include "platform/model/model_asset.h"
#include "platform/physics/physics_components.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/render_components.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/resources/resource_asset_source.h"
#include "platform/resources/resources.h"
#include "support/engine_fixture.h"
#include "support/gltf_builder.h"
#include "support/temp_dir.h"

using namespace engine;

namespace {

// Stands for any component that refers to a model's renderer: the template gives a path under
// "mesh", and the library turns it into the reference.
struct Pointer : Component {
  Ref<SkinnedMeshRenderer> mesh;
  static void DescribeFields(Fields<Pointer>& f) { f.Add("mesh", &Pointer::mesh); }
};

// Builds a template from JSON text against a real content folder that holds the rig, so model
// loading, joints and references run together as they do for content on disk.
class ModelContent : public testing_support::EngineTest {
 protected:
  // The lambda uses library, which does not exist yet at this point; that works because it reads
  // the member when it is called, and the body below creates the library before anything is
  // instantiated.
  ModelContent() : resources(dir.Path()), assets(resources, [this](const std::string& n) { return library->TemplateExists(n); }) {
    const std::vector<std::uint8_t> glb = testing_support::RigModel().Glb();
    dir.Write("MODEL/rig.glb", std::string(glb.begin(), glb.end()));
    RegisterRenderComponents(registry);
    RegisterPhysicsComponents(registry);
    registry.Register<Pointer>();
    library = std::make_unique<ContentLibrary>(dir.Path(), registry, &assets);
  }
  // Writes the text as the root of template T and instantiates it. The error string is not passed
  // on; tests read what went wrong from TakeProblems.
  ObjectHandle Build(const std::string& root) {
    dir.Write("templates/T.json", R"({"root": )" + root + "}");
    std::string error;
    return library->Instantiate("T", *engine, {}, nullptr, nullptr, &error);
  }

  // The order matters: members are built from the top down and destroyed from the bottom up, so
  // the folder exists before resources takes its path, and the library goes before the registry
  // and the asset source it was given.
  testing_support::TempDir dir;
  Resources resources;
  ResourceAssetSource assets;
  ComponentRegistry registry;
  std::unique_ptr<ContentLibrary> library;
};

TEST_F(ModelContent, TheModelsTreeCarriesTheTemplatesChildrenOnItsJoints) {
  ObjectHandle root = Build(R"({"name": "Char", "layer": "ARVelkin", "children": [
      {"name": "Model", "layer": "ARVelkin", "model": "MODEL/rig", "children": [
        {"name": "HandCollider", "joint": "hand.R", "tag": "ElvarnHand", "layer": "ARVelkin",
         "components": [{"type": "SphereCollider", "radius": 0.1}]}]},
      {"name": "Lips", "components": [{"type": "Pointer", "mesh": "Model/Armature/Body"}]}]})");
  ASSERT_TRUE(root);
  EXPECT_TRUE(library->TakeProblems().empty());
  Object* model = root->GetTransform().Find("Model").Get();
  ASSERT_TRUE(model);
  auto* animator = model->GetComponent<ModelAnimator>();
  ASSERT_TRUE(animator);
  Object* hand = animator->FindNode("hand.R").Get();
  ASSERT_TRUE(hand);
  // The template lists HandCollider directly under Model, but its joint lies two levels further
  // down, below Armature and root.
  EXPECT_EQ(hand->Path(), "Char/Model/Armature/root/hand.R");
  // The template gives the layer to Model only, so the objects made from the model's nodes must
  // take it over.
  EXPECT_EQ(hand->Layer(), model->Layer());
  Object* collider = hand->GetTransform().Find("HandCollider").Get();
  ASSERT_TRUE(collider);
  EXPECT_EQ(collider->Tag(), "ElvarnHand");
  EXPECT_TRUE(collider->GetComponent<SphereCollider>());

  auto* body = animator->FindNode("Body")->GetComponent<SkinnedMeshRenderer>();
  ASSERT_TRUE(body);
  EXPECT_EQ(body->BlendShapeCount(), 1);
  EXPECT_EQ(body->GetBlendShapeIndex("mouth_open"), 0);
  ASSERT_EQ(body->bones.size(), 2u);
  // Bones follow the skin's joint order, so entry 1 is the very object the collider rides on, and
  // moving it moves both the mesh and the collider.
  EXPECT_EQ(body->bones[1].Get(), hand);
  EXPECT_EQ(body->SharedMaterials().size(), 1u);
  auto* lips = root->GetTransform().Find("Lips")->GetComponent<Pointer>();
  // The path in the template starts at Char, the root, and not at Lips, and it leads into objects
  // that exist only once the model has been built.
  EXPECT_EQ(lips->mesh.Get(), body);
}

TEST_F(ModelContent, AMissingModelOrJointIsAProblemAtItsPlace) {
  // Five bytes, too short for a header, so the file is found but cannot be loaded, unlike
  // MODEL/none, which is not there at all.
  dir.Write("MODEL/bad.glb", "glTF\x02");
  Build(R"({"name": "Char", "children": [
      {"name": "A", "model": "MODEL/none"},
      {"name": "B", "model": "MODEL/bad"},
      {"name": "C", "model": "MODEL/rig", "children": [{"name": "X", "joint": "tail.9"}]},
      {"name": "D", "children": [{"name": "Y", "joint": "hand.R"}]}]})");
  std::vector<std::string> seen;
  // Joins place and message, so one search can check that the right text was reported at the right
  // place.
  for (auto& p : library->TakeProblems()) seen.push_back(p.pointer + " " + p.message);
  // One problem for each of A to D, in template order, which shows that building goes on after a
  // failure and finds the later ones too.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_NE(seen[0].find("/root/children/0/model resource 'MODEL/none' not found"), std::string::npos) << seen[0];
  EXPECT_NE(seen[1].find("/root/children/1/model"), std::string::npos);
  EXPECT_NE(seen[1].find("bad.glb"), std::string::npos) << seen[1];
  EXPECT_NE(seen[2].find("/root/children/2/children/0/joint the model has no joint \"tail.9\""), std::string::npos) << seen[2];
  // D names no model, so its child has no joints to ride on, even though the rig under C does have
  // a "hand.R".
  EXPECT_NE(seen[3].find("/root/children/3/children/0/joint"), std::string::npos) << seen[3];
}

}  // namespace
