/*
 * Checks how an object placed at run time brings its baked light maps into the scene's one light
 * map table. Maps the table already has are reused and new ones are appended, so the index baked
 * into each record has to be translated into a table index before it is set on the renderer. The
 * tests fill the table from strings with one letter per map, apply the records, and compare the
 * table's letters and the renderers' indices. The last test does the same through a real template.
 */
#include "world/vantri_light_baker.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/render/lightmap_table.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/texture.h"
#include "support/app_fixture.h"

namespace {

using Ravo::utility::VantriLightBaker;
using RenderInfo = VantriLightBaker::RenderInfo;

class LightBakerTest : public testing_support::AppTest {
 protected:
  void SetUp() override { Start(); }
  engine::LightmapTable& Table() { return engine::LightmapTable::Of(engine()); }
  // One texture per letter, the same object each time it is named.
  std::shared_ptr<engine::Texture> Map(char name) {
    // operator[] adds an empty entry for a new letter, which is then filled. Later uses find the
    // same texture, so both A's in "ABA" are one object.
    auto& t = textures[name];
    if (!t) {
      t = std::make_shared<engine::Texture>(2, 2);
      t->name = std::string(1, name);
    }
    return t;
  }
  std::vector<std::shared_ptr<engine::Texture>> Maps(const std::string& names) {
    std::vector<std::shared_ptr<engine::Texture>> out;
    for (char c : names) out.push_back(Map(c));
    return out;
  }
  void SceneHas(const std::string& names) {
    std::vector<engine::LightmapData> entries;
    // In ASCII a lower case letter is 32 above its upper case one, so 'A' (65) gives 'a' (97).
    // Scene names must therefore be upper case.
    for (char c : names)
      entries.push_back({Map(c), Map(static_cast<char>(c + 32))});  // lower case: directional
    Table().SetEntries(entries);
  }
  // One renderer per baked light map, record i naming map i.
  std::vector<RenderInfo> RenderersFor(size_t count) {
    std::vector<RenderInfo> infos;
    for (size_t i = 0; i < count; ++i) {
      auto& r = engine().CreateObject("Lit")->AddComponent<engine::MeshRenderer>();
      // The offset depends on i, so records applied to the wrong renderer would show as different
      // values.
      infos.push_back({engine::Ref<engine::Renderer>(&r), static_cast<int>(i), {0.5f, 0.25f, 0.1f * i, 0}});
    }
    return infos;
  }
  static std::vector<int> Indices(const std::vector<RenderInfo>& infos) {
    std::vector<int> out;
    for (auto& i : infos) out.push_back(i.ren->lightmapIndex);
    return out;
  }
  // A missing colour map becomes "?", which keeps the letters in line with the table positions.
  std::string Colors() {
    std::string s;
    for (auto& e : Table().Entries()) s += e.color ? e.color->name : "?";
    return s;
  }

  std::map<char, std::shared_ptr<engine::Texture>> textures;
};

// indices[i] is the place in the final table where the map baked[i] ends up.
struct MergeRow {
  const char* name;
  std::string scene;  // the colour maps already in the table
  std::string baked;  // the object's own
  std::string table;  // afterwards
  std::vector<int> indices;
};

class LightMapMerge : public LightBakerTest, public testing::WithParamInterface<MergeRow> {};

TEST_P(LightMapMerge, AppendsOnlyUnknownMapsAndPointsEachRenderer) {
  const MergeRow& row = GetParam();
  SceneHas(row.scene);
  auto infos = RenderersFor(row.baked.size());
  VantriLightBaker::ApplyLightMapData(infos, Maps(row.baked));
  EXPECT_EQ(Colors(), row.table);
  EXPECT_EQ(Indices(infos), row.indices);
  for (size_t k = 0; k < Table().Entries().size(); ++k) {
    const auto& e = Table().Entries()[k];
    // Entries that were there before keep their place and their directional map; those from
    // row.scene.size() on were appended by the call.
    if (k < row.scene.size())
      EXPECT_EQ(e.directional, Map(static_cast<char>(row.scene[k] + 32))) << k;
    else
      EXPECT_EQ(e.directional, nullptr) << "additions carry no directional map";
  }
  for (size_t i = 0; i < infos.size(); ++i)
    EXPECT_EQ(infos[i].ren->lightmapScaleOffset, infos[i].lightmapOffsetScale);
}

// In KnownAndNewMixed the table starts as A: B is new and goes to 1, A is found at 0, C is new and
// goes to 2, giving {1, 0, 2}. In TheLastMatchWins A stands at 0 and 2, and the renderer gets 2,
// so a lookup that stops at the first match would fail.
INSTANTIATE_TEST_SUITE_P(VantriLightBaker, LightMapMerge,
                         testing::Values(MergeRow{"TwoInTheSceneThreeNew", "AB", "CDE", "ABCDE", {2, 3, 4}},
                                         MergeRow{"AllKnown", "ABC", "CAB", "ABC", {2, 0, 1}},
                                         MergeRow{"KnownAndNewMixed", "A", "BAC", "ABC", {1, 0, 2}},
                                         MergeRow{"TheLastMatchWins", "ABA", "A", "ABA", {2}},
                                         MergeRow{"AnEmptyScene", "", "XY", "XY", {0, 1}}),
                         [](const testing::TestParamInfo<MergeRow>& info) {
                           return std::string(info.param.name);
                         });

// The second set has new renderers but the same textures. They are found at 2, 3 and 4, so
// repeated placing does not make the table grow.
TEST_F(LightBakerTest, PlacingTwiceAddsNothing) {
  SceneHas("AB");
  auto first = RenderersFor(3);
  VantriLightBaker::ApplyLightMapData(first, Maps("CDE"));
  auto second = RenderersFor(3);
  VantriLightBaker::ApplyLightMapData(second, Maps("CDE"));
  EXPECT_EQ(Colors(), "ABCDE");
  EXPECT_EQ(Indices(second), (std::vector<int>{2, 3, 4}));
}

// With no renderer to point at them, C and D are not appended either.
TEST_F(LightBakerTest, NoRecordsLeavesTheTableAlone) {
  SceneHas("AB");
  VantriLightBaker::ApplyLightMapData({}, Maps("CD"));
  EXPECT_EQ(Colors(), "AB");
}

TEST_F(LightBakerTest, ARecordOutsideTheBakedMapsIsReportedAndSkipped) {
  SceneHas("A");
  auto infos = RenderersFor(2);
  // Two maps are baked, so only 0 and 1 are valid. The bad record costs just its own renderer,
  // which ends at -1; the other still gets B at 1, and C is added although no valid record names
  // it.
  infos[1].lightMapIndex = 5;
  VantriLightBaker::ApplyLightMapData(infos, Maps("BC"));
  EXPECT_EQ(infos[0].ren->lightmapIndex, 1);
  EXPECT_EQ(infos[1].ren->lightmapIndex, -1);
  EXPECT_TRUE(log.Contains("render info 1 (Lit) names light map 5, but 2 are baked"));
  EXPECT_EQ(Colors(), "ABC");
}

// Here no maps are looked up: the index is simply the record's own plus the offset, 0 + 3 and 1 +
// 3.
TEST_F(LightBakerTest, RenderInfoWithAnOffsetPointsPastIt) {
  auto infos = RenderersFor(2);
  VantriLightBaker::ApplyRenderInfo(infos, 3);
  EXPECT_EQ(Indices(infos), (std::vector<int>{3, 4}));
}

// The real world template: its three baked maps go in once, however often it is placed.
TEST_F(LightBakerTest, ThePortalWorldMergesItsMapsWhenPlaced) {
  // Two maps in the scene and three from the template make 5 entries. Instantiate alone does the
  // merge, as no frame is run before the checks.
  SceneHas("AB");
  engine::ObjectHandle first = engine().Instantiate("PortalWorld");
  ASSERT_TRUE(first);
  EXPECT_EQ(Table().Count(), 5);
  auto floorIndex = [&](engine::ObjectHandle world) {
    return world->GetTransform().Find("bgModel/Floor")->GetComponent<engine::Renderer>()->lightmapIndex;
  };
  EXPECT_EQ(floorIndex(first), 2);
  engine::ObjectHandle second = engine().Instantiate("PortalWorld");
  EXPECT_EQ(Table().Count(), 5);
  EXPECT_EQ(floorIndex(second), 2);
  const auto* crystal =
      second->GetTransform().Find("bgModel/Scenery/Crystal")->GetComponent<engine::Renderer>();
  // The template's third map, after the scene's two: 2 + 2 = 4. It is read from the second copy,
  // so that one was pointed at the existing entries.
  EXPECT_EQ(crystal->lightmapIndex, 4);
  EXPECT_EQ(crystal->lightmapScaleOffset, glm::vec4(0.5f, 0.5f, 0, 0.5f));
}

}  // namespace
