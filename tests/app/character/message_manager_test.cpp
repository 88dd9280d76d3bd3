// The story window: pages typed at the caption speed, taps that complete and turn pages, the
// callback after the last page, pictures cached per scenario, and scenarios that are empty,
// missing, malformed or replaced while a page types.
#include "character/message_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "app/support/app_ui_test.h"
#include "platform/resources/resources.h"
#include "platform/tween/tween.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace {

using Ravo::manager::MessageManager;

// Small scenarios are written into a copy of the content, played in the real story window and
// judged by the message manager's own fields. Load hands over a callback that raises `finished`,
// which tells whether and how often the end was reached. A tap on the background or a call to
// NextPage completes a page that is still typing; the next one turns it, or runs the callback
// after the last page. Typing takes time, at five characters a second, so tests step seconds
// between their checks.
constexpr const char* kBackground = "StoryWindow/Background";

// The values are pasted in without escaping, so they must not contain quotes or backslashes.
std::string Row(const std::string& speaker, const std::string& text, const std::string& picture) {
  return R"({"Speaker": ")" + speaker + R"(", "Text": ")" + text + R"(", "SpeakerImageFile": ")" + picture +
         R"("})";
}
std::string Scenario(const std::string& rows) {
  return R"({"sheets": [{"name": "s", "list": [)" + rows + "]}]}";
}

class Story : public app_test::AppUiTest {
 protected:
  void SetUp() override {
    UseCopyOfRealContent();
    WriteScene("Story", R"({"objects": [{"template": "StoryWindow"}]})");
    content.Write("STORY/ten.json", Scenario(Row("", "あいうえおかきくけこ", "")));
    content.Write("STORY/rich.json", Scenario(Row("", "<color=#ff0000>あいうえお</color>かきくけこ", "")));
    content.Write("STORY/empty.json", Scenario(""));
    // Two rows share one picture and the third names one that does not exist, which the picture
    // cache test relies on.
    content.Write("STORY/pages.json", Scenario(Row("妖精", "はじめのページ", "fairy") + "," +
                                               Row("妖精", "つぎのページ", "fairy") + "," +
                                               Row("", "なにもないページ", "missing")));
    content.Write("STORY/two_sheets.json", R"({"sheets": [{"list": [)" + Row("", "一", "") + R"(]},
        {"list": [)" + Row("", "二", "") + "," +
                                               Row("", "三", "") + "]}]}");
    content.Write("STORY/pictures.json",
                  Scenario(Row("エルヴァン", "あ", "elvarn") + "," + Row("妖精", "い", "fairy")));
    content.Write("STORY/bad.json", R"({"sheets": {"list": []}})");
    // The scene and scenarios are written before the app starts and loads them.
    Start();
    ASSERT_TRUE(engine().LoadScene("Story"));
    Frames(1);
    story = MessageManager::Slot();
    ASSERT_TRUE(story);
  }
  std::string Shown() { return story->messageText->text; }
  void Load(const char* name) {
    story->LoadScenario(name, [this] { ++finished; });
  }

  MessageManager* story = nullptr;
  int finished = 0;
};

TEST_F(Story, AScenarioWithoutRowsCallsBackAtOnceAndOnEveryFurtherTap) {
  Load("empty");
  EXPECT_EQ(finished, 1);
  TapOn(kBackground);
  TapOn(kBackground);
  // One call from loading plus one for each of the two taps.
  EXPECT_EQ(finished, 3);
}

class Typing : public Story, public ::testing::WithParamInterface<const char*> {};

TEST_P(Typing, TenCharactersTypeInTwoSecondsAtAnEvenPace) {
  Load(GetParam());
  const std::string page = story->messageList.at(0).messageText;
  Seconds(1);
  // Ten characters in two seconds make 5 after one second and fewer than 10 after 1.9. Only
  // visible characters count, so the color tags of "rich" take no typing time.
  EXPECT_EQ(engine::CountVisibleCodePoints(Shown()), 5) << Shown();
  Seconds(0.9);
  EXPECT_LT(engine::CountVisibleCodePoints(Shown()), 10);
  Seconds(0.1);
  EXPECT_EQ(Shown(), page);
  EXPECT_FALSE(story->messageAnimation.IsActive());
}

// The parameter becomes part of the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Texts, Typing, ::testing::Values("ten", "rich"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(Story, ATapWhileTypingCompletesThePageAndTheNextTapTurnsIt) {
  Load("pages");
  Seconds(0.3);
  TapOn(kBackground);
  EXPECT_EQ(Shown(), "はじめのページ");
  // The index is already 1 while the first page shows: it counts pages begun, not pages finished.
  EXPECT_EQ(story->messageIndex, 1);
  TapOn(kBackground);
  EXPECT_EQ(story->messageIndex, 2);
  // The second page has six characters, so fewer than six means it has started typing and was not
  // shown whole.
  EXPECT_LT(engine::CountVisibleCodePoints(Shown()), 6);
  EXPECT_EQ(finished, 0);
}

TEST_F(Story, RowsSharingAPictureLoadItOnceAndAMissingOneLeavesTheSlotClear) {
  Load("pages");
  // The entries are "fairy" and "missing": a picture that fails to load still gets an entry, an
  // empty one.
  EXPECT_EQ(story->speakerSpriteCacheDic.size(), 2u);
  ASSERT_TRUE(story->speakerSpriteCacheDic.at("fairy"));
  EXPECT_FALSE(story->speakerSpriteCacheDic.at("missing"));
  const auto first = story->speakerImage->sprite;
  EXPECT_EQ(first, story->speakerSpriteCacheDic.at("fairy"));
  EXPECT_EQ(story->speakerImage->color.a, 1.0f);
  EXPECT_TRUE(story->speakerWindow->ActiveSelf());
  EXPECT_EQ(story->speakerText->text, "妖精");
  // Each page takes two calls, one to complete it and one to turn it.
  story->NextPage();
  story->NextPage();
  EXPECT_EQ(story->speakerImage->sprite, first);
  story->NextPage();
  story->NextPage();
  EXPECT_FALSE(story->speakerImage->sprite);
  EXPECT_EQ(story->speakerImage->color.a, 0.0f);
  EXPECT_FALSE(story->speakerWindow->ActiveSelf()) << "narration has no name plate";
}

TEST_F(Story, SheetsAfterTheFirstAreIgnored) {
  Load("two_sheets");
  ASSERT_EQ(story->messageList.size(), 1u);
  EXPECT_EQ(story->messageList[0].messageText, "一");
}

TEST_F(Story, LoadingAnotherScenarioWhileAPageTypesStartsItCleanly) {
  Load("pages");
  Seconds(0.5);
  int second = 0;
  story->LoadScenario("ten", [&] { ++second; });
  EXPECT_EQ(story->messageIndex, 1);
  Seconds(0.3);
  // Checks that what is shown is a beginning of the new page. Typing left over from the first
  // scenario would put other text here.
  EXPECT_EQ(std::string("あいうえおかきくけこ").rfind(Shown(), 0), 0u) << Shown();
  Seconds(2);
  EXPECT_EQ(Shown(), "あいうえおかきくけこ");
  TapOn(kBackground);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(finished, 0) << "the first scenario's callback was dropped";
}

TEST_F(Story, TheEndReleasesTheScenarioPicturesNoLongerShown) {
  Load("pictures");                               // shows the first page
  for (int i = 0; i < 3; ++i) story->NextPage();  // complete it, turn, complete the last
  ASSERT_EQ(finished, 0);
  ASSERT_TRUE(host->Resources().IsResident("IMAGE/elvarn"));
  // The fourth call goes past the last page, which runs the callback and lets go of the pictures.
  story->NextPage();
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(host->Resources().IsResident("IMAGE/elvarn"));
  EXPECT_TRUE(host->Resources().IsResident("IMAGE/fairy")) << "still on show";
}

TEST_F(Story, AMissingScenarioLeavesAnEmptyWindowAndNeverCallsBack) {
  Load("nothing_here");
  TapOn(kBackground);
  // This differs from a scenario without rows, which calls back at once.
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(Shown(), "");
  EXPECT_TRUE(story->messageList.empty());
}

TEST_F(Story, AMalformedScenarioIsReportedWithItsFileAndReadsAsNoPages) {
  Load("bad");
  // A file that exists but cannot be read as sheets ends like an empty scenario, so the caller is
  // not left waiting.
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(log.Contains("STORY/bad"));
  EXPECT_TRUE(log.Contains("bad.json"));
  EXPECT_TRUE(log.Contains("/sheets"));
}

TEST_F(Story, EnablingTheWindowShowsItsParts) {
  engine::Object* window = Find("StoryWindow/Window");
  ASSERT_TRUE(window);
  // The window part is switched off first, so that only the enabling of the story object can have
  // brought it back.
  window->SetActive(false);
  story->GetObject().SetActive(false);
  story->GetObject().SetActive(true);
  EXPECT_TRUE(window->ActiveSelf());
}

}  // namespace
