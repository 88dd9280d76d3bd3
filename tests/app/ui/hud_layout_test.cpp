// The shipped HUD on phones from 16:9 to 21:9 and on a 4:3 tablet: every control lies whole on the
// screen, none covers another, and the popups fit. Rendered HUD frames at three aspect ratios are
// compared with stored references (support/frame_compare.h; VELKIN_UPDATE_REFERENCES=1 stores new ones).
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "hud_fixture.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/screen_capture.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "support/frame_compare.h"
#include "ui/setting_popup.h"

namespace {

using testing_support::HudTest;

struct Screen {
  const char* name;
  int width, height;
};
void PrintTo(const Screen& s, std::ostream* os) {
  *os << s.name;
}

class HudLayout : public HudTest, public ::testing::WithParamInterface<Screen> {
 protected:
  void StartOn(const Screen& s, const testing_support::HudScene& scene = {}) {
    options.screenWidth = s.width;
    options.screenHeight = s.height;
    StartScene(scene);
  }

  struct Placed {
    std::string name;
    engine::ScreenRect rect;
  };
  Placed At(const engine::Object& o) {
    auto r = engine::UiRect::Of(o)->GetScreenRect();
    EXPECT_TRUE(r) << o.Path();
    return {o.Path(), r.value_or(engine::ScreenRect{})};
  }

  void ExpectOnScreen(const Placed& p) {
    const glm::vec2 screen(engine().Screen().width, engine().Screen().height);
    EXPECT_TRUE(p.rect.min.x >= -0.5f && p.rect.min.y >= -0.5f && p.rect.max.x <= screen.x + 0.5f &&
                p.rect.max.y <= screen.y + 0.5f)
        << p.name << " runs off the " << screen.x << " x " << screen.y << " screen: (" << p.rect.min.x << ", "
        << p.rect.min.y << ") to (" << p.rect.max.x << ", " << p.rect.max.y << ")";
  }
};

bool Overlap(const engine::ScreenRect& a, const engine::ScreenRect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

TEST_P(HudLayout, EveryControlIsWholeOnTheScreenAndCoversNoOther) {
  for (bool marker : {false, true}) {
    SCOPED_TRACE(marker ? "MarkerHUD" : "HUD");
    host.reset();
    StartOn(GetParam(), {.marker = marker});
    auto& hud = Hud();
    Hint().ShowSubPopup(SUBPOPUP_TEXT::LOSTTRACKING);
    OpenActionList();
    hud.loadingMessage->GetObject().SetActive(true);
    Frames(1);
    std::vector<Placed> placed;
    for (auto* button : {&hud.titleButton, &hud.settingButton, &hud.pauseButton, &hud.resetButton,
                         &hud.CaptureButton, &hud.actionListButton})
      placed.push_back(At((*button)->GetObject()));
    placed.push_back(At(hud.actionList->GetObject()));
    placed.push_back(At(Hint().GetObject()));
    for (size_t i = 0; i < placed.size(); ++i) {
      ExpectOnScreen(placed[i]);
      for (size_t j = i + 1; j < placed.size(); ++j)
        EXPECT_FALSE(Overlap(placed[i].rect, placed[j].rect))
            << placed[i].name << " overlaps " << placed[j].name;
    }
    // The searching message shows only while searching, when the action list cannot be open.
    const Placed loading = At(hud.loadingMessage->GetObject());
    ExpectOnScreen(loading);
    for (const Placed& p : placed) {
      if (p.name != "HUD/ActionList")
        EXPECT_FALSE(Overlap(loading.rect, p.rect)) << loading.name << " overlaps " << p.name;
    }
    // The list's buttons lie inside it.
    for (auto* button :
         {&hud.sleepButton, &hud.waitButton, &hud.magicButton, &hud.whisperButton, &hud.gobackButton})
      ExpectOnScreen(At((*button)->GetObject()));
  }
}

// Every popup the HUD makes, opened to its full size: its panel and all in it lie on the screen.
TEST_P(HudLayout, EveryPopupFitsTheScreen) {
  StartOn(GetParam());
  std::function<void(const engine::Object&)> check = [&](const engine::Object& o) {
    if (engine::UiRect::Of(o)) ExpectOnScreen(At(o));
    for (const engine::ObjectHandle& child : o.GetTransform().Children())
      if (child->ActiveInHierarchy()) check(*child.Get());
  };
  for (const char* name : {"SettingPopup", "ErrorPopup", "SimpleMessagePopup", "HowToPlayPopup",
                           "HowToPlayFirstPopup", "CapturePreviewPopup"}) {
    SCOPED_TRACE(name);
    engine::ObjectHandle popup = engine().Instantiate(name, Hud().GetObjectHandle());
    ASSERT_TRUE(popup);
    Frames(1);
    engine::Object* panel = popup->GetTransform().Find("Popup").Get();
    ASSERT_TRUE(panel);
    panel->GetTransform().SetLocalScale(glm::vec3(1));  // as its opening animation leaves it
    check(*panel);
    engine().Destroy(popup);
    Frames(1);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, HudLayout,
                         ::testing::Values(Screen{"Phone16x9", 1080, 1920}, Screen{"Phone19x9", 1080, 2340},
                                           Screen{"Phone21x9", 1080, 2520}, Screen{"DensePhone", 1350, 2925},
                                           Screen{"SmallPhone", 720, 1280}, Screen{"Tablet4x3", 1536, 2048}),
                         [](const auto& info) { return std::string(info.param.name); });

// Relative luminance of a colour (sRGB components), as contrast is judged for legibility.
double Luminance(glm::vec3 c) {
  auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(c.x) + 0.7152 * lin(c.y) + 0.0722 * lin(c.z);
}

// The searching message stays legible over the brightest camera picture (pure white): its text lies
// on a plate, and text over plate over white keeps a contrast of at least 4.5 : 1.
TEST_F(HudLayout, TheSearchingMessageIsLegibleOnAWhitePicture) {
  for (bool marker : {false, true}) {
    host.reset();
    StartOn({"Phone", 1080, 1920}, {.marker = marker});
    auto& hud = Hud();
    hud.loadingMessage->GetObject().SetActive(true);
    Frames(1);
    engine::Text* text = hud.loadingMessage->loadingMessageText.Get();
    ASSERT_TRUE(text);
    const engine::ScreenRect textRect = At(text->GetObject()).rect;
    glm::vec3 behind(1, 1, 1);  // the camera picture
    bool plated = false;
    for (const engine::Object* o = &text->GetObject(); o; o = o->GetTransform().Parent().Get()) {
      const engine::UiRect* rect = engine::UiRect::Of(*o);
      const auto* plate = rect ? dynamic_cast<const engine::Image*>(rect->GetGraphic()) : nullptr;
      if (!plate || !plate->Enabled()) continue;
      const engine::ScreenRect r = At(*o).rect;
      if (r.min.x > textRect.min.x || r.min.y > textRect.min.y || r.max.x < textRect.max.x ||
          r.max.y < textRect.max.y)
        continue;
      const engine::Color c = plate->color;
      behind = glm::mix(behind, glm::vec3(c.r, c.g, c.b), c.a);
      plated = true;
    }
    EXPECT_TRUE(plated) << (marker ? "MarkerHUD" : "HUD") << ": the message has no plate";
    const engine::Color t = text->color;
    const double lt = Luminance({t.r, t.g, t.b}), lb = Luminance(behind);
    EXPECT_GE((std::max(lt, lb) + 0.05) / (std::min(lt, lb) + 0.05), 4.5) << (marker ? "MarkerHUD" : "HUD");
  }
}

// The HUD with the hint and the action list, drawn over the plain background at a quarter of three
// screens' sizes.
class HudFrame : public HudLayout {};

TEST_P(HudFrame, MatchesTheStoredImage) {
  StartOn(GetParam());
  engine::ScreenCapture& capture = engine::ScreenCapture::Of(engine());
  if (!capture.Available()) GTEST_SKIP() << "no OpenGL ES 3 renderer here: " << capture.UnavailableReason();
  if (!capture.Renderer()->TextError().empty())
    GTEST_SKIP() << "no UI font here: " << capture.Renderer()->TextError();
  Hint().ShowSubPopup(SUBPOPUP_TEXT::LOSTTRACKING);
  OpenActionList();
  Seconds(1);  // the hint's fade in
  auto frame = capture.Capture();
  ASSERT_EQ(frame->width, GetParam().width);
  ASSERT_EQ(frame->height, GetParam().height);
  testing_support::ExpectMatchesReference(*frame, std::filesystem::path(VELKIN_TEST_FIXTURES) /
                                                      fmt::format("render/hud_{}.png", GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(Screens, HudFrame,
                         ::testing::Values(Screen{"16x9", 270, 480}, Screen{"19x9", 270, 585},
                                           Screen{"4x3", 384, 512}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
