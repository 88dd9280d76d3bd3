/*
 * Checks how shader values set on a material combine with those set for the whole engine. An
 * Effective lookup takes the material's own value when it has one of that name and kind, and the
 * global one otherwise. The first test gives one of two materials values of its own and reads both
 * against the same globals. The second ties the globals to the life of a single Engine.
 */
#include "platform/render/shader_globals.h"

#include <gtest/gtest.h>

#include "platform/render/material.h"
#include "platform/render/texture.h"
#include "support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

using ShaderValues = EngineTest;

TEST_F(ShaderValues, AMaterialsOwnValueOverridesTheGlobalOneOfItsKindOnly) {
  ShaderGlobals& globals = ShaderGlobals::Of(*engine);
  globals.SetFloat("_DissolveHeight", -2.4f);
  globals.SetInt("_StencilComp", 3);
  globals.SetColor("_DissolveColor", {1, 0.5f, 0, 1});
  auto noise = std::make_shared<Texture>(2, 2);
  globals.SetTexture("_DissolveTexture", noise);

  Material character("Velkin/Character");
  Material chair("Velkin/Dissolve");
  chair.SetFloat("_DissolveHeight", 2);
  chair.SetFloat("_StencilComp", 8);              // a float of that name: the int comparison stays global
  chair.SetTexture("_DissolveTexture", nullptr);  // an own empty texture still overrides

  // This material has no values of its own, so each lookup on it falls through to the globals.
  EXPECT_EQ(EffectiveFloat(character, globals, "_DissolveHeight"), -2.4f);
  EXPECT_EQ(EffectiveFloat(chair, globals, "_DissolveHeight"), 2.0f);
  EXPECT_EQ(EffectiveInt(chair, globals, "_StencilComp"), 3);
  EXPECT_EQ(EffectiveColor(chair, globals, "_DissolveColor"), (Color{1, 0.5f, 0, 1}));
  EXPECT_EQ(EffectiveTexture(character, globals, "_DissolveTexture"), noise);
  EXPECT_EQ(EffectiveTexture(chair, globals, "_DissolveTexture"), nullptr);
  // Set on neither side, the name gives a result that tests false.
  EXPECT_FALSE(EffectiveFloat(character, globals, "_Unknown"));

  // A later global change reaches the material without a value of its own at once.
  globals.SetFloat("_DissolveHeight", 100);
  EXPECT_EQ(EffectiveFloat(character, globals, "_DissolveHeight"), 100.0f);
  EXPECT_EQ(EffectiveFloat(chair, globals, "_DissolveHeight"), 2.0f);
}

TEST_F(ShaderValues, GlobalsBelongToOneEngineAndOutliveSceneLoads) {
  ShaderGlobals::Of(*engine).SetFloat("_DissolveHeight", 100);
  engine->LoadScene("Next");
  EXPECT_EQ(ShaderGlobals::Of(*engine).FindFloat("_DissolveHeight"), 100.0f);
  EXPECT_EQ(&ShaderGlobals::Of(*engine), &ShaderGlobals::Of(*engine));
  // The first engine is gone before the second is built, so a value kept per process instead of
  // per engine would still show up below.
  engine.reset();
  Engine fresh;
  EXPECT_FALSE(ShaderGlobals::Of(fresh).HasFloat("_DissolveHeight"));
}

}  // namespace
