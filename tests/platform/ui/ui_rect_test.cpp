/*
 * Checks where UI rects land on the screen, in pixels with y upwards, once anchor, offset, size,
 * pivot, scale and rotation have been carried through the parents and the canvas's scale factor.
 * Two parameterised tests repeat the same layout over several screen sizes and scaling modes; the
 * others use the fixture's default screen, where one UI unit is one pixel. The tests read geometry
 * straight after changing it and step no frame themselves, so a rect has to answer with current
 * values. Some also ask the hit test, which must agree with the computed rects.
 */
#include "platform/ui/ui_rect.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/device/screen.h"
#include "platform/object/transform.h"
#include "platform/ui/ui_raycast.h"
#include "ui_fixture.h"

using namespace engine;
using testing_support::UiTest;

namespace {

// Compares the lower left and upper right corners, with the tolerance in pixels. An empty rect
// ends only this helper, before it is dereferenced; the calling test is marked failed and carries
// on.
void ExpectRect(std::optional<ScreenRect> r, glm::vec2 min, glm::vec2 max, float tol = 1e-3f) {
  ASSERT_TRUE(r.has_value());
  EXPECT_NEAR(r->min.x, min.x, tol);
  EXPECT_NEAR(r->min.y, min.y, tol);
  EXPECT_NEAR(r->max.x, max.x, tol);
  EXPECT_NEAR(r->max.y, max.y, tol);
}

struct ScreenCase {
  const char* name;
  int width, height;
  // At 0 the scale is width / 1080, at 1 it is height / 1920, and values between blend the two.
  float match;
  float scale;  // expected pixels per UI unit
  // Last and defaulted, so that rows testing the match value can leave it out.
  ScreenMatchMode mode = ScreenMatchMode::MatchWidthOrHeight;
};

class CanvasScaling : public UiTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(CanvasScaling, RectsFollowTheScreen) {
  const ScreenCase& c = GetParam();
  // Replaces the fixture's default size before any rect is read.
  engine->Screen().SetNativeSize(c.width, c.height);
  ObjectHandle canvas = MakeCanvas("Canvas");
  canvas->GetComponent<Canvas>()->matchWidthOrHeight = c.match;
  canvas->GetComponent<Canvas>()->screenMatchMode = c.mode;
  ObjectHandle box = MakeImage("Box", canvas, {100, -300}, {200, 100});

  EXPECT_NEAR(canvas->GetComponent<Canvas>()->ScaleFactor(engine->Screen()), c.scale, 1e-5);
  // The canvas's own rect is the whole screen, in UI units.
  const glm::vec2 canvasSize = canvas->GetComponent<UiRect>()->Size();
  // Dividing by the scale turns pixels into units: at 1080 x 2340 matched to height the scale is
  // 1.21875, so the canvas is about 886 x 1920 units.
  EXPECT_NEAR(canvasSize.x, c.width / c.scale, 1e-2);
  EXPECT_NEAR(canvasSize.y, c.height / c.scale, 1e-2);
  ExpectRect(canvas->GetComponent<UiRect>()->GetScreenRect(), {0, 0}, {c.width, c.height}, 1e-2f);

  // The screen centre is already in pixels; only the offset and the size are scaled. At 864 x 1536
  // the scale is 0.8, so the centre is (432, 768) + (80, -240) = (512, 528) and the box runs from
  // (432, 488) to (592, 568).
  const glm::vec2 centre = glm::vec2(c.width, c.height) * 0.5f + glm::vec2(100, -300) * c.scale;
  const glm::vec2 half = glm::vec2(100, 50) * c.scale;
  ExpectRect(box->GetComponent<UiRect>()->GetScreenRect(), centre - half, centre + half, 1e-2f);
}

// Halfway gives the geometric mean of the two ratios: 1 and 1.21875 make about 1.104. Expand
// ignores that blend: for 1536 x 2048 the ratios are about 1.422 and 1.067, and the smaller is
// expected.
INSTANTIATE_TEST_SUITE_P(Screens, CanvasScaling,
                         ::testing::Values(ScreenCase{"Reference", 1080, 1920, 0, 1},
                                           ScreenCase{"TallPhoneMatchWidth", 1080, 2340, 0, 1},
                                           ScreenCase{"TallPhoneMatchHeight", 1080, 2340, 1, 2340 / 1920.0f},
                                           ScreenCase{"TallPhoneHalfway", 1080, 2340, 0.5f,
                                                      std::sqrt(2340 / 1920.0f)},
                                           ScreenCase{"ArResolution", 864, 1536, 0, 0.8f},
                                           ScreenCase{"SmallPhone", 720, 1280, 1, 2 / 3.0f},
                                           // Expand: the smaller scale, whatever the match says.
                                           ScreenCase{"ExpandTallPhone", 1080, 2340, 0.5f, 1, ScreenMatchMode::Expand},
                                           ScreenCase{"ExpandTablet", 1536, 2048, 0.5f, 2048 / 1920.0f,
                                                      ScreenMatchMode::Expand},
                                           ScreenCase{"ExpandArResolution", 864, 1872, 0, 0.8f, ScreenMatchMode::Expand}),
                         [](const auto& info) { return std::string(info.param.name); });

// A rect anchored to a corner or edge of the screen keeps its distance from it on every screen, and
// the hit test finds it where it is drawn (a leaf directly on the canvas, and a child of an anchored
// panel, which the hit test reaches through another path).
TEST_P(CanvasScaling, AnchoredRectsKeepTheirDistanceFromTheEdges) {
  const ScreenCase& c = GetParam();
  engine->Screen().SetNativeSize(c.width, c.height);
  ObjectHandle canvas = MakeCanvas("Canvas");
  canvas->GetComponent<Canvas>()->matchWidthOrHeight = c.match;
  canvas->GetComponent<Canvas>()->screenMatchMode = c.mode;
  struct Corner {
    // As a fraction of the parent's size: (0, 0) is its lower left corner and (1, 1) its upper
    // right.
    glm::vec2 anchor;
    glm::vec2 offset;  // of the rect's centre from the anchor point, in UI units
  };
  const Corner corners[] = {{{0, 1}, {60, -40}}, {{1, 1}, {-60, -40}}, {{1, 0}, {-60, 40}},
                            {{0, 0}, {60, 40}},  {{0.5f, 1}, {0, -40}}, {{0.5f, 0.5f}, {0, 0}}};
  const glm::vec2 screen(c.width, c.height);
  for (const Corner& k : corners) {
    ObjectHandle box = MakeImage("Box", canvas, k.offset, {100, 60});
    box->GetComponent<UiRect>()->SetAnchor(k.anchor);
    // The anchor is a fraction of the real screen, while the offset grows with the scale. At 1080
    // x 2340 matched to height, anchor (1, 1) with offset (-60, -40) gives (1080 - 73.125, 2340 -
    // 48.75) = (1006.875, 2291.25).
    const glm::vec2 centre = screen * k.anchor + k.offset * c.scale;
    ExpectRect(box->GetComponent<UiRect>()->GetScreenRect(), centre - glm::vec2(50, 30) * c.scale,
               centre + glm::vec2(50, 30) * c.scale, 1e-2f);
    EXPECT_EQ(RaycastUi(centre, engine->Screen()).object, box);

    // The same through a panel anchored there: the child sits at the panel's own top right.
    ObjectHandle panel = MakeImage("Panel", canvas, k.offset, {100, 60});
    panel->GetComponent<UiRect>()->SetAnchor(k.anchor);
    ObjectHandle child = MakeImage("Child", panel, {-10, -10}, {20, 20});
    child->GetComponent<UiRect>()->SetAnchor({1, 1});
    // The panel's top right is (50, 30) units from its centre, and the child's offset of (-10,
    // -10) brings that to (40, 20).
    const glm::vec2 childCentre = centre + glm::vec2(40, 20) * c.scale;
    ExpectRect(child->GetComponent<UiRect>()->GetScreenRect(), childCentre - glm::vec2(10) * c.scale,
               childCentre + glm::vec2(10) * c.scale, 1e-2f);
    // Box, panel and child all cover this point. The child wins because the panel is a later
    // sibling than the box and children lie over their parent.
    EXPECT_EQ(RaycastUi(childCentre, engine->Screen()).object, child);
    // Leaves just the next pair active when the loop comes round.
    box->SetActive(false);
    panel->SetActive(false);
  }
}

TEST_F(UiTest, ResolutionChangeRescalesAtOnce) {
  ObjectHandle canvas = MakeCanvas("Canvas");
  ObjectHandle box = MakeImage("Box", canvas, {0, 0}, {100, 100});
  ExpectRect(box->GetComponent<UiRect>()->GetScreenRect(), {490, 910}, {590, 1010});
  // Both ratios become 0.8, so the match setting has no influence. The centre moves to (432, 768)
  // and half the box shrinks from 50 to 40 pixels, with no frame in between.
  engine->Screen().SetResolution(864, 1536, true);
  ExpectRect(box->GetComponent<UiRect>()->GetScreenRect(), {392, 728}, {472, 808});
}

TEST_F(UiTest, PivotScaleAndRotationComposeThroughParents) {
  ObjectHandle canvas = MakeCanvas("Canvas");
  ObjectHandle parent = MakeImage("Parent", canvas, {-100, 50}, {400, 200});
  auto* pr = parent->GetComponent<UiRect>();
  // The anchored position places the pivot, so the 400 x 200 rect now extends right and up from
  // that point, doubled to 800 x 400 pixels by the scale below.
  pr->SetPivot({0, 0});
  pr->SetScale({2, 2, 1});
  ObjectHandle child = MakeImage("Child", parent, {10, 20}, {50, 50});
  auto* cr = child->GetComponent<UiRect>();
  cr->SetPivot({1, 1});
  cr->SetRotationZ(90);

  // The parent's pivot (its lower left) sits at the canvas centre plus (-100, 50).
  ExpectRect(pr->GetScreenRect(), {440, 1010}, {1240, 1410});
  // The child's pivot sits at the parent's centre (200, 100) plus (10, 20), doubled; a quarter
  // turn counter-clockwise maps its x axis onto the screen's y axis.
  auto corners = cr->ScreenCorners();
  // The child's pivot is its upper right corner, at (440, 1010) + 2 * (210, 120) = (860, 1250).
  ASSERT_TRUE(corners);
  // The order is the rect's own lower left, upper left, upper right, lower right, whatever the
  // rotation. Its lower left is (-50, -50) from the pivot; the quarter turn makes that (50, -50)
  // and the doubling (100, -100), hence (960, 1150).
  const UiQuad expected{glm::vec2(960, 1150), glm::vec2(860, 1150), glm::vec2(860, 1250),
                        glm::vec2(960, 1250)};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR((*corners)[i].x, expected[i].x, 1e-3) << i;
    EXPECT_NEAR((*corners)[i].y, expected[i].y, 1e-3) << i;
  }
  EXPECT_TRUE(cr->ContainsScreenPoint({900, 1200}));
  EXPECT_FALSE(cr->ContainsScreenPoint({850, 1200}));
  // Local coordinates are measured from the pivot, and this screen point is the pivot itself, so
  // the result is zero.
  auto local = cr->ScreenToLocal({860, 1250});
  ASSERT_TRUE(local);
  EXPECT_NEAR(local->x, 0, 1e-4);
  EXPECT_NEAR(local->y, 0, 1e-4);
}

TEST_F(UiTest, ObjectWithoutRectIsAPointAtItsPosition) {
  ObjectHandle canvas = MakeCanvas("Canvas");
  ObjectHandle group = Create("Group", canvas);
  // The group has only a plain transform, so it counts as a parent of no size at (640, 960), and
  // the box is centred there.
  group->GetTransform().SetLocalPosition({100, 0, 0});
  ObjectHandle box = MakeImage("Box", group, {0, 0}, {10, 10});
  ExpectRect(box->GetComponent<UiRect>()->GetScreenRect(), {635, 955}, {645, 965});
}

TEST_F(UiTest, RectOffAnyCanvasOrScaledToNothingHasNoArea) {
  // An empty parent handle leaves the image outside any canvas, so there is no screen position to
  // give.
  ObjectHandle loose = MakeImage("Loose", {}, {0, 0}, {10, 10});
  EXPECT_FALSE(loose->GetComponent<UiRect>()->GetScreenRect());
  EXPECT_FALSE(loose->GetComponent<UiRect>()->ContainsScreenPoint({0, 0}));

  ObjectHandle canvas = MakeCanvas("Canvas");
  ObjectHandle popup = MakeImage("Popup", canvas, {0, 0}, {100, 100});
  // The tested point is the popup's exact centre, so only the zero scale can rule it out. A rect
  // squeezed to a point cannot be mapped back either, so ScreenToLocal gives nothing.
  popup->GetComponent<UiRect>()->SetScale({0, 0, 0});
  EXPECT_FALSE(popup->GetComponent<UiRect>()->ContainsScreenPoint({540, 960}));
  EXPECT_FALSE(popup->GetComponent<UiRect>()->ScreenToLocal({540, 960}));
}

TEST_F(UiTest, EdgesBelongToOneRectOnly) {
  ObjectHandle canvas = MakeCanvas("Canvas");
  auto* left = MakeImage("Left", canvas, {-50, 0}, {100, 100})->GetComponent<UiRect>();
  auto* right = MakeImage("Right", canvas, {50, 0}, {100, 100})->GetComponent<UiRect>();
  // The rects meet at x = 540. The lower edge is inside and the upper edge outside, so a point on
  // the seam belongs to the right one alone.
  EXPECT_FALSE(left->ContainsScreenPoint({540, 960}));
  EXPECT_TRUE(right->ContainsScreenPoint({540, 960}));
}

TEST_F(UiTest, GeometryOfAnInactiveTreeIsStillKnown) {
  ObjectHandle canvas = MakeCanvas("Canvas");
  ObjectHandle panel = Create("Panel", canvas);
  // Deactivated before the box is added, so the box's components never reach creation and the rect
  // has to be worked out without it.
  panel->SetActive(false);
  ObjectHandle box = MakeImage("Box", panel, {10, 0}, {20, 20});  // never created
  EXPECT_FALSE(box->GetComponent<UiRect>()->Created());
  ExpectRect(box->GetComponent<UiRect>()->GetScreenRect(), {540, 950}, {560, 970});
}

}  // namespace
