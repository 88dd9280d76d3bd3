// The title screen as the user meets it: a first second in which nothing reacts, the marker entry
// unlocked by the first full play, one scene change per visit, the contact form's throttle and the
// music fading out on the way into an AR scene.
#include "core/title_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/support/app_ui_test.h"
#include "platform/audio/audio_output.h"
#include "platform/storage/key_value_store.h"
#include "platform/ui/button.h"
#include "ui/contacts_popup.h"

namespace {

using namespace Ravo;

// Drives the real title screen by taps on these object paths and judges it by three counts: sounds
// played, contact forms open and scenes loaded. StartTitle() stores the first-play flag, loads the
// title and empties the scene list, so whatever appears in the list later was caused by a tap.
// Times passed to WaitUntilTime() are absolute engine times, and 1.1 stands for just after the
// blocked first second.
constexpr const char* kPicture = "TitleCanvas/TitleImage";
constexpr const char* kMarker = "TitleCanvas/MarkerModeButton";
constexpr const char* kContacts = "TitleCanvas/ContactsButton";

class Title : public app_test::AppUiTest {
 protected:
  // Both AR scenes are replaced by scenes with a single object, so only the title and the change
  // itself are under test. The flag is stored before the load, because the marker button is set up
  // from it; when false, the key stays unset.
  void StartTitle(bool firstPlayDone) {
    UseCopyOfRealContent();
    WriteScene("AR", R"({"objects": [{"name": "PlaneScene"}]})");
    WriteScene("MarkerAR", R"({"objects": [{"name": "MarkerScene"}]})");
    Start();
    if (firstPlayDone) host->Store().SetInt("firstplay_comp", 1);
    sub = engine().SceneLoaded().Subscribe([this](const std::string& s) { loaded.push_back(s); });
    ASSERT_TRUE(engine().LoadScene("Title"));
    loaded.clear();
    Frames(1);
  }
  // Counts over the records, which keep sounds that have already ended, so a short effect is still
  // counted seconds later.
  int Plays(const std::string& clip) {
    int n = 0;
    for (auto& r : host->Audio().Records()) n += r.clip == clip;
    return n;
  }
  // Gives 0 once the title scene is gone, as its canvas can no longer be found.
  int OpenPopups() {
    engine::Object* canvas = Find("TitleCanvas");
    return canvas ? static_cast<int>(canvas->GetComponentsInChildren<popup::ContactsPopup>().size()) : 0;
  }
  // The tolerance keeps rounding errors in the summed frame times from adding an extra frame. A
  // time already past returns at once.
  void WaitUntilTime(double t) {
    while (Now() < t - 1e-6) Frames(1);
  }

  std::vector<std::string> loaded;
  engine::Subscription sub;
};

TEST_F(Title, NothingReactsDuringTheFirstSecond) {
  StartTitle(true);
  Frames(3);
  TapOn(kContacts);
  TapOn(kMarker);
  TapOn(kPicture);
  WaitUntilTime(0.9);
  TapOn(kPicture);
  // Waits well past the end of the block, so a tap that was only postponed would show up as a
  // sound or a scene load.
  Seconds(1);
  EXPECT_EQ(Plays("SE/ok"), 0);
  EXPECT_EQ(OpenPopups(), 0);
  EXPECT_TRUE(loaded.empty());
  TapOn(kPicture);
  Seconds(1);
  EXPECT_EQ(Plays("SE/ok"), 1);
  EXPECT_EQ(loaded, std::vector<std::string>{"AR"});
}

class MarkerEntry : public Title, public ::testing::WithParamInterface<bool> {};

TEST_P(MarkerEntry, IsShownOnlyAfterTheFirstFullPlay) {
  const bool firstPlayDone = GetParam();
  StartTitle(firstPlayDone);
  engine::Button* marker = manager::TitleManager::Slot()->markerModeButton.Get();
  ASSERT_TRUE(marker);
  // The object must be hidden and the button disabled together. The pointer stays valid for a
  // hidden button, so both can be checked before the first play is done.
  EXPECT_EQ(marker->GetObject().ActiveInHierarchy(), firstPlayDone);
  EXPECT_EQ(marker->Enabled(), firstPlayDone);
  if (!firstPlayDone) return;
  WaitUntilTime(1.1);
  TapOn(kMarker);
  Seconds(5);
  EXPECT_EQ(loaded, std::vector<std::string>{"MarkerAR"});
}

INSTANTIATE_TEST_SUITE_P(FirstPlay, MarkerEntry, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Done" : "NotYet"; });

// One order of taps in quick succession, and the scene that the first of them must win.
struct Taps {
  const char* name;
  std::vector<const char*> targets;
  const char* scene;
};

class OneChangePerVisit : public Title, public ::testing::WithParamInterface<Taps> {};

TEST_P(OneChangePerVisit, OnlyTheFirstEntryTakenChangesTheScene) {
  StartTitle(true);
  WaitUntilTime(1.1);
  for (const char* target : GetParam().targets) TapOn(target);
  // Longer than an AR change, whose cover alone lasts 4 s, so a second change waiting behind the
  // first would also be seen. The refused tap must be silent too, hence one "SE/ok".
  Seconds(6);
  EXPECT_EQ(Plays("SE/ok"), 1);
  EXPECT_EQ(loaded, std::vector<std::string>{GetParam().scene});
  EXPECT_EQ(log.Count("Resolution width 864height 1536"), 1);
}

INSTANTIATE_TEST_SUITE_P(Entries, OneChangePerVisit,
                         ::testing::Values(Taps{"PictureTwice", {kPicture, kPicture}, "AR"},
                                           Taps{"PictureThenMarker", {kPicture, kMarker}, "AR"},
                                           Taps{"MarkerThenPicture", {kMarker, kPicture}, "MarkerAR"},
                                           Taps{"MarkerTwice", {kMarker, kMarker}, "MarkerAR"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Title, TheContactFormOpensAtMostOncePerSecond) {
  StartTitle(false);
  WaitUntilTime(1.1);
  TapOn(kContacts);
  EXPECT_EQ(OpenPopups(), 1);
  EXPECT_EQ(Plays("SE/ok"), 1);
  Seconds(0.25);
  TapOn("TitleCanvas/ContactsPopup/Panel/CloseButton");
  Seconds(0.2);
  ASSERT_EQ(OpenPopups(), 0);
  TapOn(kContacts);  // within a second of the accepted click
  EXPECT_EQ(OpenPopups(), 0);
  // The accepted click came at about 1.1 and the refused one no earlier than 1.55. At 2.3 the
  // first is over a second old but the second is not, so this opening also shows that a refused
  // click does not restart the wait.
  WaitUntilTime(2.3);
  TapOn(kContacts);
  EXPECT_EQ(OpenPopups(), 1);
  // Two openings give two sounds; neither closing the form nor the refused click plays "SE/ok".
  EXPECT_EQ(Plays("SE/ok"), 2);
  EXPECT_TRUE(loaded.empty());
}

TEST_F(Title, EnteringAnArSceneFadesTheTitleMusicOutOverOneSecond) {
  StartTitle(false);
  WaitUntilTime(1.1);
  const auto* music = host->Audio().Sounding().at(0);
  EXPECT_EQ(music->clip, "SOUND/Title");
  TapOn(kPicture);
  const double tapped = Now();
  Seconds(1.1);
  // Read from the records because a stopped sound is no longer among the sounding ones. The title
  // music is the first sound of the run, so it is entry 0.
  const engine::SoundRecord& record = host->Audio().Records().at(0);
  EXPECT_EQ(record.end, engine::SoundEnd::Stopped);
  // A tolerance of two frames, about 0.067 s, covers the frames between the tap and the start of
  // the fade and the one in which it ends.
  EXPECT_NEAR(record.stopTime - tapped, 1.0, 2.0 / 30);
}

}  // namespace
