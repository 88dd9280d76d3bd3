#include "platform/ui/ui_raycast.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/device/screen.h"
#include "ui_fixture.h"

using namespace engine;
using testing_support::UiTest;

namespace {

// Two canvases; "Front" is created first but sorts above "Back".
//   Back (0):  Panel 600x600 at the centre, holding PanelChild 100x100;
//              Sibling1 at (200, 0) and Sibling2 at (220, 0), 100x100 each, over the panel's edge.
//   Front (5): Popup 100x100 at (-200, 0), over the panel.
class Hits : public UiTest {
 protected:
  Hits() {
    front = MakeCanvas("Front", 5);
    back = MakeCanvas("Back", 0);
    panel = MakeImage("Panel", back, {0, 0}, {600, 600});
    panelChild = MakeImage("PanelChild", panel, {0, 0}, {100, 100});
    sibling1 = MakeImage("Sibling1", back, {200, 0}, {100, 100});
    sibling2 = MakeImage("Sibling2", back, {220, 0}, {100, 100});
    popup = MakeImage("Popup", front, {-200, 0}, {100, 100});
  }

  std::string HitAt(glm::vec2 canvasPoint) {
    UiHit hit = events.Raycast(glm::vec2(540, 960) + canvasPoint);
    return hit ? hit.object->Name() : "none";
  }

 public:
  ObjectHandle front, back, panel, panelChild, sibling1, sibling2, popup;
};

struct HitCase {
  const char* name;
  void (*change)(Hits&);
  glm::vec2 at;  // from the canvas centre
  const char* expected;
};

class TopmostHit : public Hits, public ::testing::WithParamInterface<HitCase> {};

TEST_P(TopmostHit, Finds) {
  const HitCase& c = GetParam();
  if (c.change) c.change(*this);
  EXPECT_EQ(HitAt(c.at), c.expected);
}

template <class T>
T& On(ObjectHandle h) {
  return *h->GetComponent<T>();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TopmostHit,
    ::testing::Values(
        HitCase{"ChildOverParent", nullptr, {0, 0}, "PanelChild"},
        HitCase{"ParentAroundChild", nullptr, {250, 250}, "Panel"},
        HitCase{"LaterSiblingOnTop", nullptr, {215, 0}, "Sibling2"},
        HitCase{"EarlierSiblingWhereUncovered", nullptr, {160, 0}, "Sibling1"},
        HitCase{"HigherSortOrderWinsOverCreationOrder", nullptr, {-200, 0}, "Popup"},
        HitCase{"EqualSortOrderLaterCanvasOnTop",
                [](Hits& h) { On<Canvas>(h.front).sortOrder = 0; },
                {-200, 0},
                "Panel"},
        HitCase{
            "LowerSortOrderBelow", [](Hits& h) { On<Canvas>(h.front).sortOrder = -1; }, {-200, 0}, "Panel"},
        HitCase{"InactiveSkipped", [](Hits& h) { h.sibling2->SetActive(false); }, {215, 0}, "Sibling1"},
        HitCase{"InactiveParentHidesChildren", [](Hits& h) { h.panel->SetActive(false); }, {0, 0}, "none"},
        HitCase{"NonRaycastTargetSkipped",
                [](Hits& h) { On<Image>(h.sibling2).SetRaycastTarget(false); },
                {215, 0},
                "Sibling1"},
        HitCase{"DisabledGraphicSkipped",
                [](Hits& h) { On<Image>(h.sibling2).SetEnabled(false); },
                {215, 0},
                "Sibling1"},
        HitCase{"DisabledCanvasSkipped",
                [](Hits& h) { On<Canvas>(h.front).SetEnabled(false); },
                {-200, 0},
                "Panel"},
        HitCase{"InactiveCanvasSkipped", [](Hits& h) { h.front->SetActive(false); }, {-200, 0}, "Panel"},
        HitCase{"NestedCanvasKeepsHierarchyOrder",
                [](Hits& h) { h.panel->AddComponent<Canvas>().sortOrder = 99; },
                {215, 0},
                "Sibling2"},
        HitCase{"DisabledNestedCanvasHidesSubtree",
                [](Hits& h) { h.panel->AddComponent<Canvas>().SetEnabled(false); },
                {0, 0},
                "none"},
        HitCase{"ZeroScaleNotHit",
                [](Hits& h) {
                  On<UiRect>(h.popup).SetScale({0, 0, 0});
                },
                {-200, 0},
                "Panel"},
        HitCase{
            "TransparentStillBlocks", [](Hits& h) { On<Image>(h.popup).color.a = 0; }, {-200, 0}, "Popup"},
        HitCase{"OutsideEverything", nullptr, {-500, -900}, "none"}),
    [](const auto& info) { return std::string(info.param.name); });

// The hit test reads what the rects publish; every way of changing a graphic or rect shows.
TEST_F(Hits, HitFollowsChangesToGraphicsAndRects) {
  const glm::vec2 overlap{215, 0};
  Image& image = On<Image>(sibling2);
  image.SetEnabled(false);
  EXPECT_EQ(HitAt(overlap), "Sibling1");
  image.SetEnabled(true);
  EXPECT_EQ(HitAt(overlap), "Sibling2");

  sibling2->SetActive(false);
  sibling2->SetActive(true);
  EXPECT_EQ(HitAt(overlap), "Sibling2");

  engine->Destroy(image);
  EXPECT_EQ(HitAt(overlap), "Sibling2");  // present until the end of the frame
  Frames(1);
  EXPECT_EQ(HitAt(overlap), "Sibling1");
  sibling2->AddComponent<Image>();
  EXPECT_EQ(HitAt(overlap), "Sibling2");

  UiRect& rect = On<UiRect>(sibling2);
  rect.SetSize({50, 100});  // now 195 .. 245: still over the point
  EXPECT_EQ(HitAt(overlap), "Sibling2");
  rect.SetPivot({0, 0.5f});  // now 220 .. 270
  EXPECT_EQ(HitAt(overlap), "Sibling1");
  rect.SetAnchoredPosition({190, 0});
  EXPECT_EQ(HitAt(overlap), "Sibling2");
  rect.SetRotationZ(180);  // turned about its pivot: 140 .. 190
  EXPECT_EQ(HitAt(overlap), "Sibling1");

  engine->Destroy(rect);  // without its rect the object is a point: nothing to hit
  Frames(1);
  EXPECT_EQ(HitAt({170, 0}), "Sibling1");
}

TEST_F(Hits, DrawOrderIsParentsFirstSiblingsInOrderCanvasesBySortOrder) {
  std::vector<std::string> drawn;
  ForEachUiGraphic(engine->Screen(),
                   [&](const UiDrawItem& item) { drawn.push_back(item.graphic.GetObject().Name()); });
  EXPECT_EQ(drawn, (std::vector<std::string>{"Panel", "PanelChild", "Sibling1", "Sibling2", "Popup"}));
}

// Point in a convex quad given counter-clockwise or clockwise, lower edges in.
bool InQuad(const UiQuad& q, glm::vec2 p) {
  auto cross = [](glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; };
  int pos = 0, neg = 0;
  for (int i = 0; i < 4; ++i) {
    const float c = cross(q[(i + 1) % 4] - q[i], p - q[i]);
    pos += c > 0;
    neg += c < 0;
  }
  return pos == 0 || neg == 0;
}

// The hit test and the draw order agree: the hit is the last drawn raycast target under the
// point, over random trees with rotation, scale, pivots, inactive and non-target objects.
TEST_F(UiTest, HitIsTheLastDrawnTargetUnderThePoint) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(0, 1);
  for (int c = 0; c < 3; ++c) {
    ObjectHandle canvas = MakeCanvas("Canvas", c % 2);
    std::vector<ObjectHandle> nodes{canvas};
    for (int i = 0; i < 60; ++i) {
      ObjectHandle parent = nodes[static_cast<size_t>(u(rng) * nodes.size()) % nodes.size()];
      ObjectHandle h = MakeImage("N", parent, {u(rng) * 600 - 300, u(rng) * 800 - 400},
                                 {20 + u(rng) * 300, 20 + u(rng) * 300});
      auto* r = h->GetComponent<UiRect>();
      r->SetPivot({u(rng), u(rng)});
      r->SetRotationZ(u(rng) < 0.3f ? u(rng) * 360 : 0);
      r->SetScale({0.5f + u(rng), 0.5f + u(rng), 1});
      h->GetComponent<Image>()->SetRaycastTarget(u(rng) < 0.8f);
      if (u(rng) < 0.1f) h->SetActive(false);
      nodes.push_back(h);
    }
  }
  int hits = 0;
  for (int i = 0; i < 2000; ++i) {
    const glm::vec2 p(u(rng) * 1080, u(rng) * 1920);
    const Graphic* expected = nullptr;
    ForEachUiGraphic(engine->Screen(), [&](const UiDrawItem& item) {
      if (item.graphic.RaycastTarget() && InQuad(item.corners, p)) expected = &item.graphic;
    });
    UiHit hit = RaycastUi(p, engine->Screen());
    ASSERT_EQ(hit.graphic, expected) << "at " << p.x << "," << p.y;
    hits += expected != nullptr;
  }
  EXPECT_GT(hits, 1000);  // the trees cover most of the screen, so most points test an overlap
}

}  // namespace
