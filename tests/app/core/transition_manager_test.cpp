// Scene changes behind the fade: the AR cover of at least 4 s, the resolution of each scene, the
// missing fade image, the photo flash and the display settings.
#include "core/transition_manager.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/support/app_ui_test.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"

namespace {

using Ravo::manager::SCENE_LIST;
using Ravo::manager::TransitionManager;

// Builds a small transition template in code, plays scene changes and flashes on it and samples
// the fade image once per frame. TransitionTemplate() turns these options into JSON,
// StartAtTitle() puts the result into a Title scene, and Go() runs one change and returns its
// timings as a Trip. The options let a test leave out the fade image or the loading indicator, or
// give the fade another size, and so reach the manager's behaviour with incomplete content.
struct TemplateOptions {
  bool fadeImage = true;
  bool loading = true;
  glm::vec2 fadeSize{100, 100};
};

// The fade piece ends with a comma and the loading piece starts with one, because the warning
// always stands between them; the JSON stays valid with either left out. Loading is authored
// visible and turned by 45 degrees, so finding it hidden and at 0 later proves that the manager
// did it. The component names the warning and loading paths but no fade image, which the manager
// finds by itself.
std::string TransitionTemplate(const TemplateOptions& o) {
  std::string canvasChildren;
  if (o.fadeImage)
    canvasChildren += fmt::format(R"({{"name": "Fade", "components": [{{"type": "UiRect", "size": [{}, {}]}},
        {{"type": "Image", "color": [0, 0, 0, 0], "raycastTarget": false}}]}},)",
                                  o.fadeSize.x, o.fadeSize.y);
  canvasChildren += R"({"name": "Warning", "active": false, "components": [{"type": "UiRect"}]})";
  if (o.loading)
    canvasChildren += R"(, {"name": "Loading", "rotation": [0, 0, 45], "components": [{"type": "UiRect"}]})";
  return fmt::format(R"({{"root": {{"name": "Managers", "children": [{{"name": "TransitionManager",
      "components": [{{"type": "TransitionManager", "warningRect": "TransitionManager/Canvas/Warning"{}}}],
      "children": [{{"name": "Canvas", "tag": "TransitionCanvas", "components": [{{"type": "Canvas", "sortOrder": 100}}],
        "children": [{}]}}]}}]}}}})",
                     o.loading ? R"(, "loading": "TransitionManager/Canvas/Loading")" : "", canvasChildren);
}

class Transitions : public app_test::AppUiTest {
 protected:
  // The subscription starts after the first Title load, so the list holds only scenes loaded by
  // the changes under test. AR and MarkerAR are single-object scenes and add nothing of their own
  // to the timings.
  void StartAtTitle(const TemplateOptions& o = {}) {
    UseMinimalContent();
    WriteTemplate("Transition", TransitionTemplate(o));
    WriteScene("Title", R"({"objects": [{"template": "Transition"}]})");
    WriteScene("AR", R"({"objects": [{"name": "PlaneScene"}]})");
    WriteScene("MarkerAR", R"({"objects": [{"name": "MarkerScene"}]})");
    Start();
    ASSERT_TRUE(engine().LoadScene("Title"));
    Frames(1);
    ASSERT_TRUE(tm());
    loadedScenes.clear();
    sub = engine().SceneLoaded().Subscribe([this](const std::string& s) { loadedScenes.push_back(s); });
  }
  TransitionManager* tm() { return TransitionManager::Slot(); }
  float Alpha() { return tm()->fadeImage->color.a; }
  // A path is looked up from the manager's own object, so it starts at "Canvas". A missing object
  // counts as not active, which lets Go() ask for the loading indicator in a template without one.
  bool Active(const char* path) {
    engine::ObjectHandle h = tm()->GetTransform().Find(path);
    return h && h->ActiveInHierarchy();
  }
  glm::ivec2 ScreenSize() { return {engine().Screen().width, engine().Screen().height}; }

  // One change from the scene shown now, watched frame by frame until the callback ran.
  struct Trip {
    double fadedOut = -1;       // time the fade first reached full black
    double fadeInStarted = -1;  // first time after that the fade was lighter
    double finished = -1;       // the callback
    bool warningSeen = false;
    bool loadingSeen = false;
    glm::ivec2 resolutionCovered{0};  // while covered
  };
  // Gives up after 240 frames, 8 s at 30 frames per second, and leaves at -1 whatever was not
  // reached. All times in the result count from the call, not from the start of the engine.
  Trip Go(SCENE_LIST scene) {
    Trip trip;
    const double start = Now();
    tm()->ChangeScene(scene, [&trip, this] { trip.finished = Now(); });
    for (int i = 0; i < 30 * 8 && trip.finished < 0; ++i) {
      Frames(1);
      const float a = Alpha();
      if (trip.fadedOut < 0 && a >= 1.0f) {
        trip.fadedOut = Now() - start;
        // Taken in the first fully black frame, so a test that compares it also demands that the
        // new size is already set by then and the switch is not visible.
        trip.resolutionCovered = ScreenSize();
      }
      // The warning and the indicator count only while the screen is fully black; showing up
      // during a fade is not enough.
      if (trip.fadedOut >= 0 && a >= 1.0f) {
        trip.warningSeen |= Active("Canvas/Warning");
        trip.loadingSeen |= Active("Canvas/Loading");
      }
      if (trip.fadedOut >= 0 && trip.fadeInStarted < 0 && a < 1.0f) trip.fadeInStarted = Now() - start;
    }
    // The callback stored an absolute time; it is made relative here, and only if it ran, so that
    // -1 keeps its meaning.
    if (trip.finished >= 0) trip.finished -= start;
    return trip;
  }

  std::vector<std::string> loadedScenes;
  engine::Subscription sub;
};

TEST_F(Transitions, TitleToArIsCoveredAtLeastFourSecondsAtReducedResolution) {
  StartAtTitle();
  const Trip trip = Go(SCENE_LIST::GAME);
  // A quarter of a second is 7.5 frames, so the first black frame can miss it by up to one frame.
  EXPECT_NEAR(trip.fadedOut, 0.25, 1.0 / 30 + 1e-6);
  EXPECT_TRUE(trip.warningSeen);
  EXPECT_TRUE(trip.loadingSeen);
  // The lower limit is the rule, and the upper one catches a cover that waits needlessly after the
  // scene is ready.
  EXPECT_GE(trip.fadeInStarted - trip.fadedOut, 4.0 - 1e-6);
  EXPECT_LT(trip.fadeInStarted - trip.fadedOut, 4.2);
  EXPECT_EQ(trip.resolutionCovered, glm::ivec2(864, 1536));
  ASSERT_GE(trip.finished, trip.fadeInStarted);
  EXPECT_EQ(loadedScenes, std::vector<std::string>{"AR"});
  EXPECT_EQ(tm()->nowScene, SCENE_LIST::GAME);
  EXPECT_FLOAT_EQ(Alpha(), 0);
  EXPECT_FALSE(Active("Canvas/Warning"));
  EXPECT_FALSE(Active("Canvas/Loading"));
  // The indicator has turned while shown and was authored at 45 degrees; it must be back at 0 so
  // the next change starts from the same angle.
  EXPECT_NEAR(tm()->GetTransform().Find("Canvas/Loading")->GetTransform().LocalEulerAngles().z, 0, 1e-3);
  EXPECT_EQ(log.Count("Resolution width 864height 1536"), 1);
  // The finished callback is dropped after its call, otherwise the next change could run it again.
  EXPECT_FALSE(tm()->OnFinishedChangeScene);
}

TEST_F(Transitions, BackToTheTitleDoesNotWaitAndRestoresTheNativeSize) {
  StartAtTitle();
  Go(SCENE_LIST::MARKER);
  EXPECT_EQ(ScreenSize(), glm::ivec2(864, 1536));
  const Trip back = Go(SCENE_LIST::TITLE);
  // The four-second minimum is for AR scenes only; the way back uncovers in under half a second.
  EXPECT_LT(back.fadeInStarted - back.fadedOut, 0.5);
  EXPECT_EQ(back.resolutionCovered, glm::ivec2(1080, 1920));
  EXPECT_EQ(loadedScenes, (std::vector<std::string>{"MarkerAR", "Title"}));
  // The manager of the first Title still serves: the new Title's copy removed itself.
  EXPECT_EQ(tm()->GetObjectHandle(), engine().FindByPath("Managers/TransitionManager"));
}

TEST_F(Transitions, RepeatedTripsNeverCompoundTheReduction) {
  StartAtTitle();
  EXPECT_EQ(Go(SCENE_LIST::GAME).resolutionCovered, glm::ivec2(864, 1536));
  EXPECT_EQ(Go(SCENE_LIST::TITLE).resolutionCovered, glm::ivec2(1080, 1920));
  // The reduction must start from the stored native size. Taken from an already reduced screen,
  // 864 over 1.25 would give 691.
  EXPECT_EQ(Go(SCENE_LIST::GAME).resolutionCovered, glm::ivec2(864, 1536));
  EXPECT_EQ(TransitionManager::resolution(), glm::vec2(1080, 1920));
}

struct NativeSize {
  const char* name;
  glm::ivec2 native;
  glm::ivec2 ar;
};

class ArResolution : public Transitions, public ::testing::WithParamInterface<NativeSize> {};

// The screen size is set before the start, since the manager takes it as the native size. The way
// back must restore that exact value, odd numbers included, which multiplying the truncated size
// by 1.25 could not do: 863 would give 1078.
TEST_P(ArResolution, IsTheNativeSizeOverOnePointTwoFiveTruncated) {
  options.screenWidth = GetParam().native.x;
  options.screenHeight = GetParam().native.y;
  StartAtTitle();
  EXPECT_EQ(Go(SCENE_LIST::GAME).resolutionCovered, GetParam().ar);
  EXPECT_EQ(Go(SCENE_LIST::TITLE).resolutionCovered, GetParam().native);
}

// OddHeight is the case that tells truncation from rounding: 1921 over 1.25 is 1536.8 and must
// become 1536. The fractions in OddBoth, 863.2 and 1871.2, would come out the same either way.
INSTANTIATE_TEST_SUITE_P(Sizes, ArResolution,
                         ::testing::Values(NativeSize{"FullHd", {1080, 1920}, {864, 1536}},
                                           NativeSize{"OddHeight", {1080, 1921}, {864, 1536}},
                                           NativeSize{"OddBoth", {1079, 2339}, {863, 1871}},
                                           NativeSize{"Tall", {1440, 3120}, {1152, 2496}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Transitions, WithoutAFadeImageAChangeIsRefusedWithAWarning) {
  TemplateOptions o;
  o.fadeImage = false;
  StartAtTitle(o);
  bool called = false;
  // Clears the start-up lines, so the comparison below demands that the refusal writes this one
  // line and nothing else.
  log.Clear();
  tm()->ChangeScene(SCENE_LIST::GAME, [&] { called = true; });
  // Longer than a complete AR change, so a change that was only delayed would still be caught.
  Seconds(6);
  EXPECT_EQ(log.lines, std::vector<std::string>{"FadeImageがnull"});
  EXPECT_FALSE(called);
  EXPECT_TRUE(loadedScenes.empty());
  EXPECT_EQ(engine().ActiveSceneName(), "Title");
  EXPECT_EQ(ScreenSize(), glm::ivec2(1080, 1920));
}

TEST_F(Transitions, WithoutALoadingIndicatorTheChangeStillCompletes) {
  TemplateOptions o;
  o.loading = false;
  StartAtTitle(o);
  const Trip trip = Go(SCENE_LIST::GAME);
  // Without an indicator the minimum cover must hold all the same; the 4 s do not depend on
  // anything being shown.
  EXPECT_GE(trip.finished, 4.0);
  EXPECT_EQ(loadedScenes, std::vector<std::string>{"AR"});
  for (auto level : log.levels) EXPECT_NE(level, engine::LogLevel::Error);
}

TEST_F(Transitions, FirstFrameFixesTheDisplaySettings) {
  UseMinimalContent();
  WriteTemplate("Transition", TransitionTemplate({}));
  Start();
  // Both settings are moved away from the expected values before the manager exists, so 30 and
  // true can only come from its first frame.
  engine().SetTargetFrameRate(60);
  engine().Screen().neverSleep = false;
  engine().Instantiate("Transition");
  Frames(1);
  EXPECT_EQ(engine().GetTime().TargetFrameRate(), 30);
  EXPECT_TRUE(engine().Screen().neverSleep);
  // The template leaves the indicator visible, so the manager has to hide it at the start and not
  // only after a change.
  EXPECT_FALSE(Active("Canvas/Loading"));
}

struct FadeSize {
  const char* name;
  glm::vec2 authored;
  glm::vec2 shown;
};

class FadeCover : public Transitions, public ::testing::WithParamInterface<FadeSize> {};

// Width and height are treated separately, each becoming the larger of the authored and the screen
// value: {2000, 100} on a 1080 by 1920 screen gives {2000, 1920}. A fade smaller than the screen
// would leave a visible border during a change.
TEST_P(FadeCover, GrowsToTheScreenButNeverShrinks) {
  UseMinimalContent();
  WriteTemplate("Transition", TransitionTemplate({.fadeSize = GetParam().authored}));
  Start();
  engine().Instantiate("Transition");
  Frames(1);
  EXPECT_EQ(engine::UiRect::Of(tm()->fadeImage->GetObject())->Size(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FadeCover,
                         ::testing::Values(FadeSize{"Small", {100, 100}, {1080, 1920}},
                                           FadeSize{"Large", {2000, 3000}, {2000, 3000}},
                                           FadeSize{"WideButShort", {2000, 100}, {2000, 1920}},
                                           FadeSize{"ExactWidth", {1080, 100}, {1080, 1920}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Transitions, FlashIsWhiteThenClearsAndCallsBackAfterPointFourFiveSeconds) {
  StartAtTitle();
  // Both variants run on the same manager one after the other, so the second also shows that a
  // finished flash leaves it ready for another. An empty callback must be accepted.
  for (bool withCallback : {true, false}) {
    SCOPED_TRACE(withCallback ? "with callback" : "without callback");
    std::optional<double> calledAt;
    const double start = Now();
    tm()->PlayFlashAnimation(withCallback ? std::function<void()>([&] { calledAt = Now() - start; })
                                          : nullptr);
    bool stayedWhite = true;
    while (Now() - start < 0.25 - 1e-6) {
      Frames(1);
      const engine::Color c = tm()->fadeImage->color;
      // White is demanded up to 0.25 s, which falls between frames 7 and 8. Frame 8, at about
      // 0.267 s, is exempt because the image may already be fading there.
      stayedWhite &= c == engine::Color{1, 1, 1, 1} || Now() - start >= 0.25 - 1e-6;
    }
    EXPECT_TRUE(stayedWhite);
    Seconds(0.5);
    if (withCallback) {
      ASSERT_TRUE(calledAt);
      EXPECT_NEAR(*calledAt, 0.45, 1.0 / 30 + 1e-6);
      // Together with the line above: the callback may come up to one frame late but not early.
      // 0.45 s is 13.5 frames, so frame 14 at about 0.467 s fits.
      EXPECT_GE(*calledAt, 0.45 - 1e-6);
    }
    // The image must end as transparent black and not transparent white, the same colour the
    // template starts with, so a following scene change fades to black.
    EXPECT_EQ(tm()->fadeImage->color, (engine::Color{0, 0, 0, 0}));
  }
}

}  // namespace
