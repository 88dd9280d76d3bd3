/*
 * Checks tween timing by stepping an engine frame by frame and comparing the driven values with
 * what the elapsed time demands. A frame lasts 1/30 s, so durations turn into frame counts: 1.0 s
 * is 30 frames, 0.1 s is 3. Setters write to local variables, and completion callbacks note a
 * frame, a time or a flag. Lambdas that capture hold references to those locals, so the locals
 * must outlive the last stepped frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tween/tween.h"
#include "support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

using Tweening = EngineTest;

TEST_F(Tweening, OneSecondTweenStartedInFrameNCompletesInFrameNPlus30) {
  Frames(5);
  const long long n = engine->GetTime().FrameCount();
  float value = 0;
  long long completedIn = -1;
  Tweens::Float([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0)
      .SetEase(Ease::Linear)
      .OnComplete([&] { completedIn = engine->GetTime().FrameCount(); });
  // Linear easing makes the midpoint plain arithmetic: 15 of 30 frames gives 0.5.
  Frames(15);
  EXPECT_NEAR(value, 0.5f, 1e-5);
  Frames(15);
  EXPECT_EQ(completedIn, n + 30);
  EXPECT_FLOAT_EQ(value, 1.0f);
}

TEST_F(Tweening, SequenceOfTweenIntervalTweenEndsAfterTheirSum) {
  Frames(1);
  const double start = engine->GetTime().Seconds();
  float alpha = 1;
  double endedAt = -1;
  Sequence s = Tweens::NewSequence();
  s.Append(Tweens::Float([&] { return alpha; }, [&](float v) { alpha = v; }, 1, 0.15).SetEase(Ease::InCubic));
  s.AppendInterval(0.1);
  s.Append(Tweens::Float([&] { return alpha; }, [&](float v) { alpha = v; }, 0, 0.2));
  s.AppendCallback([&] { endedAt = engine->GetTime().Seconds(); });
  // 0.15 + 0.1 + 0.2; the appended callback takes no time of its own.
  EXPECT_NEAR(s.Duration(), 0.45, 1e-9);
  Frames(7);  // 0.233 s: still white
  // The interval runs from 0.15 s to 0.25 s, so the second tween has not begun.
  EXPECT_FLOAT_EQ(alpha, 1);
  Frames(20);
  // 0.45 s is 13.5 frames, so the callback falls in the 14th, at about 0.467 s: never early, and
  // less than one frame late.
  EXPECT_GE(endedAt - start, 0.45 - 1e-6);
  EXPECT_LT(endedAt - start, 0.45 + 1.0 / 30);
  EXPECT_FLOAT_EQ(alpha, 0);
}

TEST_F(Tweening, DelayDefersStartValueAndKillSkipsCompletion) {
  float v = 0;
  bool done = false;
  Tween t = Tweens::Float([&] { return v; }, [&](float x) { v = x; }, 10, 1).SetDelay(0.5).OnComplete([&] { done = true; });
  v = 5;  // read when the tween begins, not when it is made
  Frames(15);
  EXPECT_FLOAT_EQ(v, 5);
  // The delay used up 15 frames. These three move v from 5 towards 10; a start value read at
  // creation would send it back near 0.
  Frames(3);
  EXPECT_GT(v, 5);
  t.Kill();
  // Far more than the 27 frames the tween had left, so a surviving tween would have completed.
  Frames(60);
  EXPECT_FALSE(done);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(Tweening, CompleteNowJumpsToEndAndRunsAction) {
  float v = 0;
  int done = 0;
  Tween t = Tweens::Float([&] { return v; }, [&](float x) { v = x; }, 3, 10).OnComplete([&] { ++done; });
  t.Complete();
  EXPECT_FLOAT_EQ(v, 3);
  EXPECT_EQ(done, 1);
  // Completing a finished tween must not run its action again.
  t.Complete();
  Frames(2);
  EXPECT_EQ(done, 1);
}

TEST_F(Tweening, LinkedTweenDiesWithItsObject) {
  float v = 0;
  bool done = false;
  ObjectHandle o = Create("target");
  Tweens::Float([&] { return v; }, [&](float x) { v = x; }, 1, 1).SetLink(o).OnComplete([&] { done = true; });
  Frames(3);
  engine->Destroy(o);
  Frames(40);
  EXPECT_FALSE(done);
  EXPECT_LT(v, 1);
}

TEST_F(Tweening, ThrowingCompletionIsLoggedAndOthersRun) {
  bool other = false;
  Tweens::Float([] { return 0.f; }, [](float) {}, 1, 0.1).OnComplete([] { throw std::runtime_error("completion failed"); });
  Tweens::Float([] { return 0.f; }, [](float) {}, 1, 0.1).OnComplete([&] { other = true; });
  Frames(5);
  EXPECT_TRUE(other);
  EXPECT_TRUE(log.Contains("completion failed"));
}

TEST_F(Tweening, TypedTextKeepsTagsWholeAndCountsCodePoints) {
  std::vector<std::string> shown;
  const std::string text = "<b>ab</b>c";
  Tweens::Text([&](const std::string& s) { shown.push_back(s); }, text, 0.1);  // 3 frames
  Frames(5);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), text);
  for (auto& s : shown) {
    // Every '<' opens a complete tag.
    for (size_t i = s.find('<'); i != std::string::npos; i = s.find('<', i + 1))
      EXPECT_NE(s.find('>', i), std::string::npos) << s;
  }
  // The limit counts visible code points only, and the open tag is still closed after the cut.
  EXPECT_EQ(TruncateRichText(text, 1), "<b>a</b>");
  EXPECT_EQ(TruncateRichText(text, 2), "<b>ab</b>");
  // Five before the tag and two inside it. Each takes three bytes in UTF-8, so counting bytes
  // would give 21.
  EXPECT_EQ(CountVisibleCodePoints("こんにちは<color=#ff0000>世界</color>"), 7);
  EXPECT_EQ(TruncateRichText("こんにちは", 2), "こん");
}

TEST_F(Tweening, TypingTakesAsLongAsItsCodePoints) {
  // Ten code points at five per second: the last one appears after 2 s.
  const std::string text = "一二三四五六七八九十";
  std::string shown;
  long long fullAt = -1;
  Frames(1);
  const long long start = engine->GetTime().FrameCount();
  Tweens::Text([&](const std::string& s) {
    shown = s;
    // Keeps the first frame that shows the whole text; later calls with the same text leave it
    // alone.
    if (s == text && fullAt < 0) fullAt = engine->GetTime().FrameCount();
  }, text, CountVisibleCodePoints(text) / 5.0);
  Frames(70);
  EXPECT_EQ(fullAt - start, 60);
}

}  // namespace
