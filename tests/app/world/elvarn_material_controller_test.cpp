/*
 * Checks the controller that treats a character made of many renderers as one thing: it switches
 * their stencil comparison between the two worlds and dissolves them together. The list of
 * renderers is built in the first frame from the object in Charelvarn, so that field must be set
 * before a frame runs. Every later call works through this list, and the tests read the result
 * back from the materials of each renderer in it.
 */
#include "world/elvarn_material_controller.h"

#include <gtest/gtest.h>

#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "support/engine_fixture.h"
#include "world/dissolve_manager.h"

namespace {

using Ravo::manager::DissolveManager;
using Ravo::manager::ElvarnMaterialController;

// A character root with parts below it, a renderer on the root itself (not collected) and one on
// the controller's own object (appended).
class CharacterMaterials : public testing_support::EngineTest {
 protected:
  // Builds three parts with 1, 3 and 2 materials, each with a one-material child. With the
  // controller's own renderer that makes 7 renderers and 10 materials to reach. parts_ is filled
  // part, child, part, child, which is the depth-first order expected of the controller.
  CharacterMaterials() {
    Create("Dissolve")->AddComponent<DissolveManager>();
    engine::ObjectHandle world = Create("World");
    own = &AddRenderer(world, 1);
    controller = &world->AddComponent<ElvarnMaterialController>();
    root = Create("Charelvarn", world);
    rootRenderer = &AddRenderer(root, 1);
    for (int parts : {1, 3, 2}) {
      engine::ObjectHandle part = Create("Part", root);
      parts_.push_back(&AddRenderer(part, parts));
      parts_.push_back(&AddRenderer(Create("Sub", part), 1));
    }
    controller->Charelvarn = root;
  }
  engine::MeshRenderer& AddRenderer(engine::ObjectHandle o, int materials) {
    auto& r = o->AddComponent<engine::MeshRenderer>();
    std::vector<engine::MaterialAsset> list;
    // Each slot gets its own asset, so a change made to one material cannot show up in another
    // through sharing.
    for (int i = 0; i < materials; ++i) list.push_back(std::make_shared<engine::Material>("Velkin/Character"));
    r.SetSharedMaterials(list);
    return r;
  }
  std::vector<engine::Renderer*> Collected() const {
    std::vector<engine::Renderer*> out;
    for (auto& r : controller->renList) out.push_back(r.Get());
    return out;
  }

  ElvarnMaterialController* controller = nullptr;
  engine::ObjectHandle root;
  engine::MeshRenderer* own = nullptr;
  engine::MeshRenderer* rootRenderer = nullptr;
  std::vector<engine::Renderer*> parts_;
};

TEST_F(CharacterMaterials, CollectsThePartsOnceAndStartsInTheRealWorld) {
  Frames(1);
  std::vector<engine::Renderer*> expected = parts_;
  // The controller's own renderer comes after all the parts, and the comparison is sensitive to
  // order.
  expected.push_back(own);
  EXPECT_EQ(Collected(), expected);
  for (engine::Renderer* r : expected)
    for (auto& m : r->Materials()) EXPECT_EQ(m->FindInt("_StencilComp"), 8);
  EXPECT_FALSE(rootRenderer->SharedMaterial()->HasInt("_StencilComp")) << "the root's own renderer is not one of them";
}

TEST_F(CharacterMaterials, StencilSwitchReachesEveryMaterialOfEveryPart) {
  Frames(1);
  auto expectEverywhere = [&](int value) {
    for (engine::Renderer* r : Collected())
      for (auto& m : r->Materials()) EXPECT_EQ(m->FindInt("_StencilComp"), value);
  };
  // The materials already start at 8, so going to 3 first is what gives the later check for 8 a
  // meaning.
  controller->SetAnotherWorldStencil();
  expectEverywhere(3);
  controller->SetRealWorldStencil();
  expectEverywhere(8);
  EXPECT_TRUE(log.Contains("Stencil_Another"));
  EXPECT_TRUE(log.Contains("Stencil_Real"));
}

TEST_F(CharacterMaterials, WholeCharacterDissolveCompletesOnceAfterItsDuration) {
  Frames(1);
  int done = 0;
  controller->HideElvarn(1, [&] { ++done; }, true);
  // 29 frames are just short of one second. Two more pass the end, and the callback must then have
  // run once for the whole character, not once for each of its 7 renderers.
  Frames(29);
  EXPECT_EQ(done, 0);
  Frames(2);
  EXPECT_EQ(done, 1);
  for (engine::Renderer* r : Collected())
    for (auto& m : r->Materials()) EXPECT_EQ(m->FindFloat("_DissolveHeight"), -2.4f);
  controller->ShowElvarn(1, [&] { ++done; }, false);
  Frames(40);
  EXPECT_EQ(done, 1) << "no completion without animation";
  for (engine::Renderer* r : Collected())
    for (auto& m : r->Materials()) EXPECT_EQ(m->FindFloat("_DissolveHeight"), 2.0f);
}

using NoCharacterMaterials = testing_support::EngineTest;

// Neither "Empty" nor "World" has a renderer, so the list stays empty. Even the animated calls
// then never run their callback, so a sequence that waits for it would not go on.
TEST_F(NoCharacterMaterials, EveryOperationDoesNothing) {
  Create("Dissolve")->AddComponent<DissolveManager>();
  auto& controller = Create("World")->AddComponent<ElvarnMaterialController>();
  controller.Charelvarn = Create("Empty");
  Frames(1);
  EXPECT_TRUE(controller.renList.empty());
  int done = 0;
  controller.ShowElvarn(1, [&] { ++done; }, true);
  controller.HideElvarn(1, [&] { ++done; }, true);
  controller.SetAnotherWorldStencil();
  Frames(40);
  EXPECT_EQ(done, 0);
}

}  // namespace
