// The colour grade and the blur: applied to the 3D image only, the UI drawn over them untouched.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <ostream>

#include "render_test_support.h"

namespace engine {
namespace {

using test::Count;
using test::IsColor;
using test::Near;
using test::OrthoFrame;
using test::Unlit;

// Three different channels show up a swap, and none exceeds 0.5, so doubling the exposure reaches
// 1 without clipping.
constexpr glm::vec4 kBase{0.5f, 0.25f, 0.125f, 1};

FrameDescription Flat(glm::vec4 color) {
  FrameDescription f = OrthoFrame(48, 48);
  f.world.push_back(Unlit(MeshKind::Quad, glm::scale(glm::mat4(1), {4, 4, 1}), color));
  return f;
}

struct GradeCase {
  const char* name;
  ColorGrade grade;
  glm::vec4 expected;  // of kBase in the middle of the screen
};
void PrintTo(const GradeCase& c, std::ostream* os) {
  *os << c.name;
}

// Starts from the defaults and changes what the case is about, within a single expression in the
// table. The parameter is a plain function pointer, so the lambdas passed in cannot capture
// anything.
ColorGrade Grade(void (*change)(ColorGrade&)) {
  ColorGrade g;
  change(g);
  return g;
}

class ColorGrading : public ::testing::TestWithParam<GradeCase> {};

TEST_P(ColorGrading, ChangesTheImageAsAsked) {
  VELKIN_REQUIRE_RENDERER(renderer);
  FrameDescription f = Flat(kBase);
  f.grade = GetParam().grade;
  const Texture t = renderer->Render(f);
  const auto p = test::At(t, 24, 24);
  EXPECT_TRUE(Near(t, 24, 24, GetParam().expected)) << p.r << " " << p.g << " " << p.b;
}

// The weighted sum is 0.1063 + 0.1788 + 0.009025 = 0.294125, or about 75 of 255, in all three
// channels.
constexpr float kLuma = 0.2126f * 0.5f + 0.7152f * 0.25f + 0.0722f * 0.125f;

// Expected values follow from kBase. Tint multiplies each channel: 0.5 x 1, 0.25 x 0, 0.125 x 2.
// Contrast 2 doubles the distance from 0.5, so 0.5 stays, 0.25 falls to 0, and 0.125 would be
// -0.25 and is clamped to 0.
INSTANTIATE_TEST_SUITE_P(
    Looks, ColorGrading,
    ::testing::Values(
        GradeCase{"DefaultChangesNothing", ColorGrade{}, kBase},
        GradeCase{
            "ExposureOneStopDoubles", Grade([](ColorGrade& g) { g.exposure = 1; }), {1, 0.5f, 0.25f, 1}},
        GradeCase{"Tint",
                  Grade([](ColorGrade& g) {
                    g.tint = {1, 0, 2};
                  }),
                  {0.5f, 0, 0.25f, 1}},
        GradeCase{"ContrastAboutMidGrey", Grade([](ColorGrade& g) { g.contrast = 2; }), {0.5f, 0, 0, 1}},
        GradeCase{
            "NoSaturationIsGrey", Grade([](ColorGrade& g) { g.saturation = 0; }), {kLuma, kLuma, kLuma, 1}},
        GradeCase{"VignetteSparesTheCentre", Grade([](ColorGrade& g) { g.vignette = 1; }), kBase}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColorGrading, VignetteDarkensTheCorners) {
  VELKIN_REQUIRE_RENDERER(renderer);
  FrameDescription f = Flat({1, 1, 1, 1});
  f.grade.vignette = 1;
  // A blue vignette instead of a black one shows that the corners move towards this colour and are
  // not merely darkened.
  f.grade.vignetteColor = {0, 0, 0.5f};
  const Texture t = renderer->Render(f);
  EXPECT_TRUE(Near(t, 0, 0, {0, 0, 0.5f, 1}, 12));
  EXPECT_TRUE(Near(t, 47, 47, {0, 0, 0.5f, 1}, 12));
  EXPECT_TRUE(Near(t, 24, 24, {1, 1, 1, 1}));
}

TEST(ColorGrading, LeavesTheUiAlone) {
  VELKIN_REQUIRE_RENDERER(renderer);
  FrameDescription f = Flat(kBase);
  f.grade.saturation = 0;
  f.grade.exposure = -2;
  UiDraw red;
  red.center = {24, 24};
  red.size = {10, 10};
  red.color = {1, 0, 0, 1};
  f.ui.push_back(red);
  // With no tolerance, all 10 x 10 pixels must be pure red. Grading the square would have turned
  // it to a dark grey and brought the count to 0.
  EXPECT_EQ(Count(renderer->Render(f), IsColor({1, 0, 0, 1}, 0)), 100);
}

// Left half black, right half white, and a red UI bar across the middle.
FrameDescription Edge(bool blur, int width = 160, int height = 120) {
  FrameDescription f = OrthoFrame(width, height);
  // The scale applies first, then the move: 2 units wide and shifted by 1, the quad has its left
  // side at x = 0, the middle of the view. The other order would double the shift.
  f.world.push_back(Unlit(MeshKind::Quad,
                          glm::translate(glm::mat4(1), {1, 0, 0}) * glm::scale(glm::mat4(1), {2, 4, 1}),
                          {1, 1, 1, 1}));
  UiDraw bar;
  bar.center = {width / 2.0f, height / 2.0f};
  bar.size = {static_cast<float>(width), 8};
  bar.color = {1, 0, 0, 1};
  f.ui.push_back(bar);
  f.blur = blur;
  return f;
}

TEST(Blur, SoftensTheImageUnderTheUi) {
  VELKIN_REQUIRE_RENDERER(renderer);
  // Counts only blends of black and white. Pure black and pure white fall outside the range, and
  // the red bar fails because its channels differ.
  auto grey = [](const Texture& t, int x, int y) {
    auto p = test::At(t, x, y);
    return p.r == p.g && p.r > 20 && p.r < 235;
  };
  const Texture sharp = renderer->Render(Edge(false));
  const Texture soft = renderer->Render(Edge(true));
  // The unblurred frame has no such pixels, so whatever is found in the soft one comes from the
  // blur.
  EXPECT_EQ(Count(sharp, grey), 0);
  // The edge smears over several pixels on either side, all the way up and down.
  const test::Box smear = test::BoundsOf(soft, grey);
  // The edge lies at x = 80, so the smear has to reach about three pixels to each side. The red
  // bar hides 8 rows in the middle, yet the box still spans all 120 because it runs from the
  // topmost match to the lowest.
  EXPECT_LE(smear.left, 77);
  EXPECT_GE(smear.right, 82);
  EXPECT_EQ(smear.height(), 120);
  // Far from the edge the image keeps its colours, and the UI stays crisp.
  EXPECT_TRUE(Near(soft, 10, 10, {0, 0, 0, 1}, 4));
  EXPECT_TRUE(Near(soft, 150, 110, {1, 1, 1, 1}, 4));
  // An exact count shows that the bar is neither smeared nor eaten into at its borders.
  EXPECT_EQ(Count(soft, IsColor({1, 0, 0, 1}, 0)), 160 * 8);
}

TEST(Blur, LooksTheSameAtEveryResolution) {
  VELKIN_REQUIRE_RENDERER(renderer);
  auto smearWidth = [&](int width, int height) {
    return test::BoundsOf(renderer->Render(Edge(true, width, height)),
                          [](const Texture& t, int x, int y) {
                            auto p = test::At(t, x, y);
                            return p.r == p.g && p.r > 20 && p.r < 235;
                          })
        .width();
  };
  const int small = smearWidth(160, 120);
  const int large = smearWidth(1280, 960);  // eight times the size: blurred on a copy halved thrice
  // A blur that scales with the picture gives a ratio near 8, and the range of 5 to 12 leaves room
  // for rounding to whole pixels. A radius fixed in pixels would give a ratio near 1 and fail.
  EXPECT_GT(large, small * 5);
  EXPECT_LT(large, small * 12);
}

}  // namespace
}  // namespace engine
