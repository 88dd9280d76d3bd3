/*
 * Checks how objects fade in and out through one shader value, "_DissolveHeight": -2.4 is hidden,
 * 2.0 is shown, and 100 is what the globals hold once the manager is gone. The manager writes it
 * either to the shader globals, for everything at once, or to the materials of chosen renderers.
 * The fixture creates the manager and runs its first frame; each test then starts a show or hide,
 * steps frames and reads the height back. An instant change is visible right after the call, while
 * an animated one of one second takes 30 frames.
 */
#include "world/dissolve_manager.h"

#include <gtest/gtest.h>

#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/shader_globals.h"
#include "platform/render/texture.h"
#include "support/engine_fixture.h"

namespace {

using Ravo::manager::DissolveManager;

class Dissolve : public testing_support::EngineTest {
 protected:
  // The fields are filled after AddComponent, so the manager has to take them up during the frame
  // run at the end. Without that frame the globals would not yet hold the colour, texture and
  // start height that the tests rely on.
  Dissolve() {
    engine::ObjectHandle o = Create("Dissolve");
    manager = &o->AddComponent<DissolveManager>();
    manager->dissolveColor = {0.2f, 0.6f, 1, 1};
    manager->dissolveInterpolation = 0.3f;
    manager->dissolveTexture = std::make_shared<engine::Texture>();
    Frames(1);
  }
  engine::ShaderGlobals& globals() { return engine::ShaderGlobals::Of(*engine); }
  // The fallback of -100 is none of the heights in use, so a property that was never set fails the
  // equality checks.
  float GlobalHeight() { return globals().FindFloat("_DissolveHeight").value_or(-100); }
  // A renderer with `count` materials, all from one shared asset.
  engine::MeshRenderer& MakeRenderer(const char* name, int count, engine::ObjectHandle parent = {},
                                     engine::MaterialAsset shared = nullptr) {
    // Each call makes a new asset unless one is passed in, so two renderers share a material only
    // where a test asks for it.
    if (!shared) shared = std::make_shared<engine::Material>("Velkin/Dissolve");
    auto& r = Create(name, parent)->AddComponent<engine::MeshRenderer>();
    r.SetSharedMaterials(std::vector<engine::MaterialAsset>(count, shared));
    return r;
  }
  // at() throws on a missing slot, so a renderer with too few materials fails the test instead of
  // reading past the end.
  static float Height(engine::Renderer& r, size_t i = 0) {
    return r.Materials().at(i)->FindFloat("_DissolveHeight").value_or(-100);
  }

  DissolveManager* manager = nullptr;
};

TEST_F(Dissolve, StartsEverythingHiddenAndLeavesItWholeWhenGone) {
  EXPECT_EQ(globals().FindColor("_DissolveColor"), (engine::Color{0.2f, 0.6f, 1, 1}));
  EXPECT_EQ(globals().FindFloat("_DissolveInterpolation"), 0.3f);
  EXPECT_EQ(globals().FindTexture("_DissolveTexture"), manager->dissolveTexture);
  EXPECT_EQ(GlobalHeight(), -2.4f);
  manager->SetAllDissolveMaxHeight();
  EXPECT_EQ(GlobalHeight(), 2.0f);

  manager->AllHide(true);  // still running when the manager goes
  engine->Destroy(manager->GetObjectHandle());
  // These frames give a leftover tween the chance to write. It would leave a height between 2.0
  // and -2.4 instead of 100.
  Frames(2);
  EXPECT_EQ(GlobalHeight(), 100.0f) << "a running tween must not overwrite the final value";
}

TEST_F(Dissolve, GlobalShowAndHideRunFromTheOppositeEnd) {
  manager->duration = 1;
  manager->SetAllDissolveMaxHeight();
  manager->AllShow(true);
  EXPECT_EQ(GlobalHeight(), -2.4f) << "a show starts hidden, even from shown";
  // Half of the 30 frames. A linear run would be near -0.2 here, but only the open range is
  // checked, so the easing may change.
  Frames(15);
  EXPECT_GT(GlobalHeight(), -2.4f);
  EXPECT_LT(GlobalHeight(), 2.0f);
  Frames(16);
  EXPECT_EQ(GlobalHeight(), 2.0f);
  manager->AllHide(false);
  EXPECT_EQ(GlobalHeight(), -2.4f);
  manager->AllShow(false);
  EXPECT_EQ(GlobalHeight(), 2.0f);
}

TEST_F(Dissolve, AnimatedRendererDissolveRestartsFromTheOppositeEnd) {
  engine::MeshRenderer& r = MakeRenderer("r", 1);
  manager->ShowChoiceMaterial(r, 1, false, nullptr);
  ASSERT_EQ(Height(r), 2.0f);
  manager->ShowChoiceMaterial(r, 1, true, nullptr);
  EXPECT_EQ(Height(r), -2.4f) << "already visible, it dissolves in again";
  Frames(31);
  EXPECT_EQ(Height(r), 2.0f);
  // The height is 2.0 at this point. Without this instant hide, the check after the animated hide
  // would pass even if that call did not jump back to shown.
  manager->HideChoiceMaterial(r, 0, false, nullptr);
  manager->HideChoiceMaterial(r, 1, true, nullptr);
  EXPECT_EQ(Height(r), 2.0f) << "a hide starts shown";
  Frames(31);
  EXPECT_EQ(Height(r), -2.4f);
}

TEST_F(Dissolve, CompletionRunsOnceWithTheLastMaterialAndNeverWithoutAnimation) {
  engine::MeshRenderer& three = MakeRenderer("three", 3);
  int done = 0;
  manager->HideChoiceMaterial(three, 1, false, [&] { ++done; });
  manager->ShowChoiceMaterial(three, 1, false, [&] { ++done; });
  // Longer than the one second passed in, so a completion that was merely delayed would be caught
  // too.
  Frames(40);
  EXPECT_EQ(done, 0) << "no completion without animation";

  manager->HideChoiceMaterial(three, 1, true, [&] { ++done; });
  // One frame short of the end: 29 of 30. The next frame finishes the tween and runs the callback
  // in the same step.
  Frames(29);
  EXPECT_EQ(done, 0);
  Frames(1);
  EXPECT_EQ(done, 1);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Height(three, i), -2.4f) << i;
  // The renderer has three materials, so a callback run per material would push the count past 1,
  // at once or in these extra frames.
  Frames(30);
  EXPECT_EQ(done, 1);

  engine::MeshRenderer& none = MakeRenderer("none", 0);
  manager->ShowChoiceMaterial(none, 1, true, [&] { ++done; });
  Frames(40);
  EXPECT_EQ(done, 1) << "a renderer without materials never completes";
}

// The height must be written to a's own material instances. The shared asset stays without the
// property, so neither b nor a renderer made from it later is hidden along with a.
TEST_F(Dissolve, OneRendererNeverReachesAnotherSharingItsMaterial) {
  auto shared = std::make_shared<engine::Material>("Velkin/Dissolve");
  engine::MeshRenderer& a = MakeRenderer("a", 1, {}, shared);
  engine::MeshRenderer& b = MakeRenderer("b", 1, {}, shared);
  manager->HideChoiceMaterial(a, 0, false, nullptr);
  EXPECT_EQ(Height(a), -2.4f);
  EXPECT_FALSE(b.SharedMaterial()->HasFloat("_DissolveHeight"));
  EXPECT_FALSE(shared->HasFloat("_DissolveHeight"));
}

TEST_F(Dissolve, ObjectTreesAreCollectedDepthFirstWithTheirOwnRendererLast) {
  engine::MeshRenderer& root = MakeRenderer("root", 1);
  engine::ObjectHandle rootObject = root.GetObjectHandle();
  engine::ObjectHandle plain = Create("plain", rootObject);  // no renderer, but a child with one
  engine::MeshRenderer& a = MakeRenderer("a", 1, rootObject);
  engine::MeshRenderer& grandchild = MakeRenderer("grandchild", 1, plain);
  engine::MeshRenderer& b = MakeRenderer("b", 2, rootObject);
  engine::MeshRenderer& aChild = MakeRenderer("aChild", 1, a.GetObjectHandle());
  // Order of creation differs from the tree order: plain, a, b; grandchild under plain, aChild under a.
  std::vector<engine::Ref<engine::Renderer>> list;
  // The walk skips the object it starts from, so "root" is missing from the names, and it goes
  // through "plain" although that has no renderer. A parent comes before its children: "a", then
  // "aChild". HideChoiceObject below reaches the root's renderer as well.
  DissolveManager::GetAllRenderer(*rootObject.Get(), list);
  std::vector<std::string> names;
  for (auto& r : list) names.push_back(r->GetObject().Name());
  EXPECT_EQ(names, (std::vector<std::string>{"grandchild", "a", "aChild", "b"}));

  manager->HideChoiceObject(*rootObject.Get(), 0, false);
  for (engine::Renderer* r : {static_cast<engine::Renderer*>(&root), static_cast<engine::Renderer*>(&a),
                              static_cast<engine::Renderer*>(&grandchild), static_cast<engine::Renderer*>(&aChild)})
    EXPECT_EQ(Height(*r), -2.4f) << r->GetObject().Name();
  // The second slot of b, to show that the hide does not stop at a renderer's first material.
  EXPECT_EQ(Height(b, 1), -2.4f);

  engine::MeshRenderer& lone = MakeRenderer("lone", 1);
  manager->HideChoiceObject(lone.GetObject(), 0, false);
  EXPECT_EQ(Height(lone), -2.4f) << "an object with no children still dissolves its own renderer";
  manager->ShowChoiceObject(lone.GetObject(), 1, true);
  EXPECT_EQ(Height(lone), -2.4f);
  Frames(31);
  EXPECT_EQ(Height(lone), 2.0f);
}

// Destroyed after 5 of 30 frames, the renderer takes its completion with it. Code that continues
// from the callback must not count on it when the object can go away first.
TEST_F(Dissolve, ARendererDestroyedMidTweenIsLeftAlone) {
  engine::MeshRenderer& r = MakeRenderer("r", 2);
  int done = 0;
  manager->ShowChoiceMaterial(r, 1, true, [&] { ++done; });
  Frames(5);
  engine->Destroy(r.GetObjectHandle());
  Frames(40);
  EXPECT_EQ(done, 0);
}

}  // namespace
