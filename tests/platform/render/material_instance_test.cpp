/*
 * Exercises the two ways a renderer exposes its materials. The shared calls hand out the asset
 * itself until GetMaterial or Materials is called, which replaces every filled slot by a private
 * copy; from then on the shared calls read those copies. Setting shared materials again drops the
 * copies. A last test, on an engine of its own, covers the limits on blend shape weights.
 */
#include <gtest/gtest.h>

#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Two renderers of one asset, as the chair and the table share their wood.
class MaterialInstances : public EngineTest {
 protected:
  // Both renderers start from the same asset with a height of 2, the value the tests look for to
  // tell an untouched material from a changed one.
  MaterialInstances() {
    wood = std::make_shared<Material>("Velkin/Dissolve");
    wood->name = "Wood";
    wood->SetFloat("_DissolveHeight", 2);
    chair = &Create("chair")->AddComponent<MeshRenderer>();
    table = &Create("table")->AddComponent<MeshRenderer>();
    chair->SetSharedMaterial(wood);
    table->SetSharedMaterial(wood);
  }
  MaterialAsset wood;
  MeshRenderer* chair;
  MeshRenderer* table;
};

TEST_F(MaterialInstances, AChangeToOneRenderersInstanceReachesNoOtherRenderer) {
  // The first GetMaterial call makes the copy, so this write already lands on the chair's own
  // material and the asset keeps its 2.
  chair->GetMaterial()->SetFloat("_DissolveHeight", -2.4f);
  EXPECT_EQ(chair->GetMaterial()->FindFloat("_DissolveHeight"), -2.4f);
  EXPECT_EQ(table->SharedMaterial()->FindFloat("_DissolveHeight"), 2.0f);
  EXPECT_EQ(wood->FindFloat("_DissolveHeight"), 2.0f);
  // The table's own instance starts from the asset, not from the chair's copy.
  EXPECT_EQ(table->GetMaterial()->FindFloat("_DissolveHeight"), 2.0f);
  EXPECT_NE(table->GetMaterial(), chair->GetMaterial());
}

TEST_F(MaterialInstances, InstancesAreMadeOnceAndThenAreWhatSharedMaterialsReads) {
  Material* first = chair->GetMaterial();
  EXPECT_EQ(chair->GetMaterial(), first);
  EXPECT_EQ(chair->Materials().front().get(), first);
  // Once an instance exists, a write through SharedMaterial would change only this renderer, no
  // longer the asset.
  EXPECT_EQ(chair->SharedMaterial().get(), first);
  EXPECT_EQ(first->name, "Wood (Instance)");
  EXPECT_EQ(first->shader, "Velkin/Dissolve");
}

TEST_F(MaterialInstances, ReadingSharedMaterialsCopiesNothing) {
  EXPECT_EQ(chair->SharedMaterial(), wood);
  EXPECT_FALSE(chair->HasOwnInstances());
  // A change through the shared asset is seen by every renderer still sharing it.
  chair->SharedMaterial()->SetInt("_StencilComp", 3);
  EXPECT_EQ(table->SharedMaterial()->FindInt("_StencilComp"), 3);
}

TEST_F(MaterialInstances, EverySlotGetsItsOwnCopyAndEmptySlotsStayEmpty) {
  auto cloth = std::make_shared<Material>("Velkin/Character");
  auto& body = Create("body")->AddComponent<SkinnedMeshRenderer>();
  body.SetSharedMaterials({wood, nullptr, cloth, wood});
  // One call makes the copies for all slots, including slots 0 and 3, which name the same asset.
  const auto& own = body.Materials();
  ASSERT_EQ(own.size(), 4u);
  EXPECT_EQ(own[1], nullptr);
  for (size_t i : {0u, 2u, 3u}) {
    ASSERT_NE(own[i], nullptr);
    EXPECT_NE(own[i], wood);
    EXPECT_NE(own[i], cloth);
  }
  // The asset twice is two instances: a stencil write reaches each slot on its own.
  EXPECT_NE(own[0], own[3]);
  own[0]->SetInt("_StencilComp", 8);
  // The asset never had this property, so finding it in slot 3 would mean that the two slots share
  // a copy.
  EXPECT_FALSE(own[3]->HasInt("_StencilComp"));
}

TEST_F(MaterialInstances, SettingSharedMaterialsDropsTheInstances) {
  chair->GetMaterial()->SetFloat("_DissolveHeight", 0);
  // Passing the very asset the instance came from still discards the instance, along with its
  // height of 0.
  chair->SetSharedMaterial(wood);
  EXPECT_FALSE(chair->HasOwnInstances());
  EXPECT_EQ(chair->SharedMaterial(), wood);
  EXPECT_NE(chair->GetMaterial(), wood.get());
}

TEST_F(MaterialInstances, ARendererWithoutMaterialsHasNone) {
  auto& bare = Create("bare")->AddComponent<MeshRenderer>();
  EXPECT_EQ(bare.GetMaterial(), nullptr);
  EXPECT_TRUE(bare.Materials().empty());
}

TEST(SkinnedMeshRenderer, BlendShapeWeightsStayWithinTheMeshAndTheRange) {
  testing_support::LogCapture log;
  Engine e;
  auto& face = e.Find(e.CreateObject("face"))->AddComponent<SkinnedMeshRenderer>();
  face.SetBlendShapeCount(3);
  face.SetBlendShapeWeight(1, 90);
  // Weights are held to 0..100: 140 is stored as 100 and -5 as 0, while 90 passes unchanged.
  face.SetBlendShapeWeight(2, 140);
  face.SetBlendShapeWeight(0, -5);
  EXPECT_EQ(face.GetBlendShapeWeight(1), 90);
  EXPECT_EQ(face.GetBlendShapeWeight(2), 100);
  EXPECT_EQ(face.GetBlendShapeWeight(0), 0);
  // With three shapes the last index is 2. Index 3 is logged and ignored, and reading it gives 0.
  face.SetBlendShapeWeight(3, 50);
  EXPECT_TRUE(log.Contains("blend shape index 3 is out of range (the mesh has 3)"));
  EXPECT_EQ(face.GetBlendShapeWeight(3), 0);
}

}  // namespace
