// The Title scene and the templates of the title, the persistent managers, the story window, the
// contact form and the debug panel, as the content folder holds them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/support/app_ui_test.h"
#include "audio/audio_manager.h"
#include "audio/volume_manager.h"
#include "character/message_manager.h"
#include "core/save_data_manager.h"
#include "core/title_manager.h"
#include "core/transition_manager.h"
#include "platform/audio/audio_output.h"
#include "platform/content/content_library.h"
#include "platform/resources/json_asset.h"
#include "platform/resources/resources.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "ui/contacts_popup.h"

namespace {

using namespace Ravo;

// Starts the engine on the fixture's default content, with no scene or template written by the
// tests, so a broken reference or a renamed object in that content fails here. Most checks load
// the Title scene, let two frames pass and then inspect the managers, the tagged canvases and the
// sounding audio. The story check reads the JSON assets directly and needs no scene.
class TitleContent : public app_test::AppUiTest {};

// Gives one line per problem, "file pointer: message", and an empty string when there are none.
// Comparing that text with "" makes a failing test print each problem instead of a bare count.
std::string ProblemsText(std::vector<engine::ContentProblem> problems) {
  std::string s;
  for (auto& p : problems) s += p.file + " " + p.pointer + ": " + p.message + "\n";
  return s;
}

TEST_F(TitleContent, SceneAndTemplatesBuildWithoutProblems) {
  Start();
  ASSERT_TRUE(engine().LoadScene("Title"));
  for (const char* name : {"StoryWindow", "ContactsPopup", "DebugCanvas"}) {
    engine::ObjectHandle h = engine().Instantiate(name);
    EXPECT_TRUE(h) << name;
    engine().Destroy(h);
  }
  // Two frames pass before the problems are taken, so those reported after the load or the
  // instantiation count as well.
  Frames(2);
  EXPECT_EQ(ProblemsText(host->Content().TakeProblems()), "");
}

TEST_F(TitleContent, TitleCarriesThePersistentManagersAndTheFadeCanvas) {
  Start();
  ASSERT_TRUE(engine().LoadScene("Title"));
  Frames(2);
  for (engine::ObjectHandle h :
       {manager::AudioManager::Slot()->GetObjectHandle(), manager::SaveDataManager::Slot()->GetObjectHandle(),
        manager::TransitionManager::Slot()->GetObjectHandle(), VolumeManager::Slot()->GetObjectHandle()})
    EXPECT_TRUE(engine().IsPersistent(h));
  // The title manager belongs to the Title scene and must go with it, unlike the four managers
  // above that live on through scene changes.
  EXPECT_FALSE(engine().IsPersistent(manager::TitleManager::Slot()->GetObjectHandle()));

  // The capture hides the transition overlay by its tag; the fade is the image under it.
  engine::Object* overlay = engine().FindWithTag("TransitionCanvas").Get();
  ASSERT_TRUE(overlay);
  // The full path is pinned because other content refers to these objects by path and tag; the
  // next check compares pointers, so a second image with the same look would not pass.
  EXPECT_EQ(overlay->Path(), "PersistentManagers/TransitionManager/Canvas");
  EXPECT_EQ(manager::TransitionManager::Slot()->fadeImage.Get(),
            Get<engine::Image>("PersistentManagers/TransitionManager/Canvas/Fade"));
  engine::Object* taps = engine().FindWithTag("TapEffectCanvas").Get();
  ASSERT_TRUE(taps);
  // The tap effect has to survive scene changes too, otherwise it would be gone once the title is
  // left.
  EXPECT_TRUE(engine().IsPersistent(taps->Handle()));
  EXPECT_EQ(manager::AudioManager::Slot()->SeAudioSourceList.size(), 3u);
  EXPECT_EQ(manager::AudioManager::Slot()->SoundAudioSourceList.size(), 1u);
}

TEST_F(TitleContent, TitleMusicLoopsAtHalfTheEffectLevel) {
  Start();
  ASSERT_TRUE(engine().LoadScene("Title"));
  Frames(2);
  auto sounding = host->Audio().Sounding();
  // Exactly one sound may be playing at this point. The check stops the test before sounding[0] is
  // read from an empty list.
  ASSERT_EQ(sounding.size(), 1u);
  EXPECT_EQ(sounding[0]->clip, "SOUND/Title");
  EXPECT_TRUE(sounding[0]->loop);
  EXPECT_FLOAT_EQ(sounding[0]->volume, 0.125f);
}

TEST_F(TitleContent, StoriesHaveTheScenarioShapeAndTheirPictures) {
  Start();
  for (const char* name : {"STORY/prologue", "STORY/leave"}) {
    auto story = host->Resources().LoadJson(name);
    ASSERT_TRUE(story) << name;
    const auto& rows = story->Json()["sheets"][0]["list"];
    EXPECT_GE(rows.size(), 3u) << name;
    for (const auto& row : rows) {
      EXPECT_TRUE(row["Speaker"].is_string() && row["Text"].is_string() &&
                  row["SpeakerImageFile"].is_string())
          << name;
      const std::string picture = row["SpeakerImageFile"].get<std::string>();
      // An empty file name is allowed and means a row without a picture. Any other name must
      // resolve to a sprite under IMAGE/.
      if (!picture.empty()) EXPECT_TRUE(host->Resources().LoadSprite("IMAGE/" + picture)) << picture;
    }
  }
}

}  // namespace
