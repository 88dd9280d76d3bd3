// The hint bar: typing, the same hint asked again, a new hint over one being typed, hide and show,
// and values outside the table.
#include "ui/sub_popup.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/text.h"
#include "support/engine_fixture.h"

namespace {

class SubPopupTest : public testing_support::EngineTest {
 protected:
  // Builds the bar without a template. The hints are given different texts, so a test can tell
  // which one was typed, and LEAVE is left without any.
  SubPopupTest() {
    engine::ObjectHandle bar = Create("SubPopup");
    text = &bar->AddComponent<engine::Text>();
    hint = &bar->AddComponent<SubPopup>();
    hint->subPopupText = engine::Ref<engine::Text>(text);
    hint->magicText = "妖精が魔法をかけているよ";                         // 12 characters
    hint->notPlaneDetectedText = "床にカメラを向けてゆっくり動かしてね";  // 18
    hint->planeDetectedText = "<b>タップ</b>して呼び出そう";              // 11 visible
    hint->whisperText = "そっと近づいてみよう、<color=#ffcc00>ささやき</color>が聞こえるよ";
    Frames(1);  // its first frame hides the bar
  }
  // Frames until the whole hint is typed; -1 when it is not typed within `limit` frames.
  int FramesToType(const std::string& full, int limit = 120) {
    for (int i = 1; i <= limit; ++i) {
      Frames(1);
      if (text->text == full) return i;
    }
    return -1;
  }
  // Typed within the frame that reaches `seconds`, not two frames before (the last character may
  // show a little early).
  void ExpectTypedIn(const std::string& full, double seconds, int framesGone = 0) {
    // The frame in which the time is reached, at 30 frames a second: 18 characters take 0.45 s, or
    // 13.5 frames, so 14. The small subtraction keeps a product that should be whole, such as 0.3
    // * 30 = 9, from being rounded up to 10 by a floating-point error. Frames the caller has
    // already run are taken off.
    const int end = static_cast<int>(std::ceil(seconds * 30 - 1e-9)) - framesGone;
    // With end as the limit, typing that is too slow gives -1. That fails the lower bound, while
    // the upper bound alone would let it pass.
    const int frames = FramesToType(full, end);
    EXPECT_GE(frames, end - 1);
    EXPECT_LE(frames, end);
    EXPECT_NE(frames, -1) << "not typed within " << seconds << " s";
  }
  engine::Text* text = nullptr;
  SubPopup* hint = nullptr;
};

TEST_F(SubPopupTest, StartsHiddenWithNoHint) {
  EXPECT_FALSE(hint->GetObject().ActiveSelf());
  EXPECT_EQ(hint->showTextType, SUBPOPUP_TEXT::NONE);
}

TEST_F(SubPopupTest, TypesAtOneCharacterPerFortiethOfASecond) {
  hint->ShowSubPopup(SUBPOPUP_TEXT::NOTPLANEDETECTED);
  EXPECT_TRUE(hint->GetObject().ActiveSelf());
  // Cleared within the call itself, before any frame has run.
  EXPECT_EQ(text->text, "");
  ExpectTypedIn(hint->notPlaneDetectedText, 18 * 0.025);
}

TEST_F(SubPopupTest, RichTextTagsAreNotCharacters) {
  hint->ShowSubPopup(SUBPOPUP_TEXT::PLANEDETECTED);
  Frames(3);
  // The tag must stand at the very start after the first few frames, not be typed letter by letter
  // as if it were text.
  EXPECT_EQ(text->text.find("<b"), 0u) << "a tag comes whole: " << text->text;
  ExpectTypedIn(hint->planeDetectedText, 11 * 0.025, 3);
}

TEST_F(SubPopupTest, TheSameHintTwiceTypesOnce) {
  hint->ShowSubPopup(SUBPOPUP_TEXT::MAGIC);
  Frames(4);
  const std::string partial = text->text;
  // These two make sure the typing is under way, with some characters shown but not all 12.
  // Otherwise the second call would prove nothing.
  ASSERT_FALSE(partial.empty());
  ASSERT_NE(partial, hint->magicText);
  hint->ShowSubPopup(SUBPOPUP_TEXT::MAGIC);
  EXPECT_EQ(text->text, partial) << "not cleared and not restarted";
  // 12 characters take 0.3 s, or 9 frames; 4 are gone, so 5 remain. A restart would need all 9
  // again and fail.
  ExpectTypedIn(hint->magicText, 12 * 0.025, 4);  // timed from the first call
}

TEST_F(SubPopupTest, ANewHintCompletesTheOldOneInvisiblyAndTypesFromTheStart) {
  hint->ShowSubPopup(SUBPOPUP_TEXT::NOTPLANEDETECTED);
  Frames(3);
  hint->ShowSubPopup(SUBPOPUP_TEXT::PLANEDETECTED);
  EXPECT_EQ(text->text, "");
  ExpectTypedIn(hint->planeDetectedText, 11 * 0.025);
  // One second, longer than the 0.45 s the old hint needed, so a leftover typing would have
  // overwritten the new text by now.
  Frames(30);
  EXPECT_EQ(text->text, hint->planeDetectedText) << "the old typing must not come back";
  EXPECT_EQ(hint->showTextType, SUBPOPUP_TEXT::PLANEDETECTED);
}

TEST_F(SubPopupTest, HiddenAndShownAgainKeepsItsTextWithoutRetyping) {
  hint->ShowSubPopup(SUBPOPUP_TEXT::MAGIC);
  // About 0.67 s, well past the 0.3 s this hint takes, so it is complete before it is hidden.
  Frames(20);
  hint->HideSubPopup();
  EXPECT_FALSE(hint->GetObject().ActiveSelf());
  hint->ShowSubPopup(SUBPOPUP_TEXT::MAGIC);
  EXPECT_TRUE(hint->GetObject().ActiveSelf());
  EXPECT_EQ(text->text, hint->magicText);
  hint->HideSubPopup();
  hint->ShowSubPopup(SUBPOPUP_TEXT::WHISPER);
  EXPECT_EQ(text->text, "") << "a different hint is typed";
}

TEST_F(SubPopupTest, TypingGoesOnWhileTheBarIsHidden) {
  hint->ShowSubPopup(SUBPOPUP_TEXT::MAGIC);
  Frames(2);
  hint->HideSubPopup();
  // Together with the 2 frames before, 12 frames or 0.4 s, enough for the 0.3 s of typing. The
  // typing must therefore not depend on the bar's object being active.
  Frames(10);
  EXPECT_EQ(text->text, hint->magicText);
}

TEST_F(SubPopupTest, AValueOutsideTheTableShowsTheFallbackAtOnce) {
  for (SUBPOPUP_TEXT outside :
       {static_cast<SUBPOPUP_TEXT>(11), static_cast<SUBPOPUP_TEXT>(-1), SUBPOPUP_TEXT::NONE}) {
    // Each round first starts a real hint, so the fallback has to replace a typing in progress. It
    // also makes NONE a change of hint here, unlike at the start, when NONE is already the current
    // one.
    hint->ShowSubPopup(SUBPOPUP_TEXT::NOTPLANEDETECTED);
    Frames(3);
    hint->ShowSubPopup(outside);
    EXPECT_EQ(text->text, SubPopup::kFallbackText) << static_cast<int>(outside);
    Frames(30);
    EXPECT_EQ(text->text, SubPopup::kFallbackText) << static_cast<int>(outside);
    // The value is kept as it was given, even when it has no entry.
    EXPECT_EQ(hint->showTextType, outside);
  }
}

TEST_F(SubPopupTest, NoneAtTheStartIsTheHintAlreadyShown) {
  text->text = "template text";
  // showTextType begins as NONE, so this counts as the same hint asked again: the bar is shown,
  // but its text is neither cleared nor replaced by the fallback.
  hint->ShowSubPopup(SUBPOPUP_TEXT::NONE);
  EXPECT_EQ(text->text, "template text");
  EXPECT_TRUE(hint->GetObject().ActiveSelf());
}

TEST_F(SubPopupTest, AnEmptyHintCompletesAtOnce) {
  hint->ShowSubPopup(SUBPOPUP_TEXT::MAGIC);
  Frames(2);
  hint->ShowSubPopup(SUBPOPUP_TEXT::LEAVE);  // no text in this bar
  EXPECT_EQ(text->text, "");
  // The typing of the earlier hint has been ended and none is running for the empty one, so the
  // frames below must add no characters.
  EXPECT_FALSE(hint->tweener.IsActive());
  Frames(10);
  EXPECT_EQ(text->text, "");
}

TEST_F(SubPopupTest, WithoutItsTextItFailsAndLeavesTheHintAsItWas) {
  hint->subPopupText = {};
  EXPECT_ANY_THROW(hint->ShowSubPopup(SUBPOPUP_TEXT::MAGIC));
  // The type must not change before the failure. If it did, asking for MAGIC again would count as
  // a repeat, and the hint would never be typed.
  EXPECT_EQ(hint->showTextType, SUBPOPUP_TEXT::NONE);
}

}  // namespace
