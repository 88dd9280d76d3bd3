// The glyph atlas over the real Japanese font (no GL needed).
#include "platform/render/glyph_atlas.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>

#include "platform/render/font_library.h"

namespace engine {
namespace {

// Each test gets a fresh font library and atlas over an installed CJK font. If none is located the
// test is skipped with the locator's message; if one is located but can't be opened the test
// fails.
class GlyphAtlasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    FontPaths paths = LocateCjkFonts(&error);
    if (paths.regular.empty()) GTEST_SKIP() << error;
    fonts_ = FontLibrary::Open(paths, &error);
    ASSERT_TRUE(fonts_) << error;
    atlas_ = std::make_unique<GlyphAtlas>(*fonts_);
  }

  // Sums the coverage values inside the glyph's rectangle, reading the page as rows of kPageSize
  // pixels. The glyph must have a page: a space reports page -1 and can't be passed here.
  int Coverage(const AtlasGlyph& g) {
    const auto& page = atlas_->Pages()[g.page].pixels;
    int sum = 0;
    for (int y = g.y; y < g.y + g.height; ++y) {
      for (int x = g.x; x < g.x + g.width; ++x)
        sum += page[static_cast<size_t>(y) * GlyphAtlas::kPageSize + x];
    }
    return sum;
  }

  // Declared before the atlas so that it is destroyed after it: the atlas was built from a
  // reference to this library.
  std::unique_ptr<FontLibrary> fonts_;
  std::unique_ptr<GlyphAtlas> atlas_;
};

TEST_F(GlyphAtlasTest, KeepsGlyphsAcrossFrames) {
  const AtlasGlyph first = atlas_->Glyph(U'あ', false, 32);
  ASSERT_GE(first.page, 0);
  EXPECT_GT(first.advance, 20);
  EXPECT_GT(Coverage(first), 0);
  const auto& page = atlas_->Pages()[first.page];
  // The dirty rows must span the whole new glyph, with dirtyEnd one past the last row.
  EXPECT_LE(page.dirtyBegin, first.y);
  EXPECT_GE(page.dirtyEnd, first.y + first.height);
  atlas_->BeginFrame();
  const AtlasGlyph again = atlas_->Glyph(U'あ', false, 32);
  EXPECT_EQ(again.page, first.page);
  EXPECT_EQ(again.x, first.x);
  EXPECT_EQ(again.y, first.y);
  EXPECT_EQ(atlas_->GlyphCount(), 1u);
}

TEST_F(GlyphAtlasTest, KeysBySizeAndWeight) {
  const AtlasGlyph small = atlas_->Glyph(U'魔', false, 16);
  const AtlasGlyph large = atlas_->Glyph(U'魔', false, 48);
  const AtlasGlyph bold = atlas_->Glyph(U'魔', true, 16);
  EXPECT_EQ(atlas_->GlyphCount(), 3u);
  // 48 is three times 16, so asking for more than double leaves room for rounding and side
  // bearings.
  EXPECT_GT(large.width, 2 * small.width);
  EXPECT_GT(Coverage(bold), Coverage(small));
}

TEST_F(GlyphAtlasTest, SpacesTakeRoomButNoPixels) {
  const AtlasGlyph space = atlas_->Glyph(U' ', false, 32);
  EXPECT_EQ(space.page, -1);
  EXPECT_GT(space.advance, 0);
}

TEST_F(GlyphAtlasTest, StartsOverOnceTooManyPagesFilledUp) {
  const auto generation = atlas_->Generation();
  char32_t code = 0x4E00;
  // A new code point on each pass forces a new placement; repeating one would find the kept glyph
  // and never fill a page.
  while (static_cast<int>(atlas_->Pages().size()) < GlyphAtlas::kMaxPages)
    atlas_->Glyph(code++, false, kMaxTextPixels);
  // Glyphs placed this frame stay valid until the next one begins.
  EXPECT_GT(atlas_->GlyphCount(), 0u);
  atlas_->BeginFrame();
  EXPECT_EQ(atlas_->GlyphCount(), 0u);
  EXPECT_TRUE(atlas_->Pages().empty());
  EXPECT_EQ(atlas_->Generation(), generation + 1);
  EXPECT_GE(atlas_->Glyph(U'あ', false, 32).page, 0);
}

TEST(FontLibrary, WithoutABoldFileEmboldensTheRegularFace) {
  std::string error;
  FontPaths paths = LocateCjkFonts(&error);
  if (paths.regular.empty()) GTEST_SKIP() << error;
  paths.bold.clear();
  auto fonts = FontLibrary::Open(paths, &error);
  ASSERT_TRUE(fonts) << error;
  auto ink = [](const GlyphBitmap& g) { return std::accumulate(g.coverage.begin(), g.coverage.end(), 0); };
  // The integer sums are compared with a margin: bold ink must exceed regular ink by more than a
  // tenth.
  EXPECT_GT(ink(fonts->Rasterize(U'a', true, 32)), ink(fonts->Rasterize(U'a', false, 32)) * 11 / 10);
}

}  // namespace
}  // namespace engine
