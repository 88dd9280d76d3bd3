/*
 * Sets two lightmap entries on the engine's table and checks that they outlast ordinary frames,
 * read as null outside 0..1 and vanish with a scene load, after which the table is looked up again
 * through the engine.
 */
#include "platform/render/lightmap_table.h"

#include <gtest/gtest.h>

#include "platform/render/texture.h"
#include "support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

using LightmapTableTest = EngineTest;

TEST_F(LightmapTableTest, EntriesLastUntilTheNextSceneLoads) {
  LightmapTable& table = LightmapTable::Of(*engine);
  EXPECT_EQ(table.Count(), 0);
  auto baked = std::make_shared<Texture>(4, 4);
  table.SetEntries({{baked, nullptr}, {std::make_shared<Texture>(4, 4), baked}});
  Frames(2);
  ASSERT_EQ(table.Count(), 2);
  EXPECT_EQ(table.At(0)->color, baked);
  EXPECT_EQ(table.At(1)->directional, baked);
  EXPECT_EQ(table.At(2), nullptr);
  EXPECT_EQ(table.At(-1), nullptr);
  engine->LoadScene("MarkerAR");
  EXPECT_EQ(LightmapTable::Of(*engine).Count(), 0);
}

}  // namespace
