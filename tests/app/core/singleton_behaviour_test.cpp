// The class-wide registry of the managers: duplicates in one scene, persistent managers across
// scene changes, per-scene managers, and a lookup before the manager's own creation step.
#include <gtest/gtest.h>

#include "app/support/app_ui_test.h"
#include "audio/audio_manager.h"
#include "audio/volume_manager.h"
#include "core/save_data_manager.h"
#include "core/title_manager.h"
#include "core/transition_manager.h"
#include "platform/audio/audio_source.h"

namespace {

using namespace Ravo::manager;

template <class T>
int LiveCount(engine::Engine& e) {
  int n = 0;
  for (engine::ObjectHandle root : e.RootObjects())
    if (engine::Object* o = root.Get(); o && !o->MarkedForDestroy())
      n += static_cast<int>(o->GetComponentsInChildren<T>(true).size());
  return n;
}

class Singletons : public app_test::AppUiTest {};

TEST_F(Singletons, OfTwoInOneSceneTheFirstCreatedServesAndTheOtherObjectGoes) {
  UseMinimalContent();
  // The second object also carries an audio manager, which has no rival of its own. It can only
  // vanish because the whole object goes.
  WriteScene("Two", R"({"objects": [
      {"name": "First", "components": [{"type": "TitleManager"}]},
      {"name": "Second", "components": [{"type": "TitleManager"}, {"type": "AudioManager", "SESourceCount": 1}]}]})");
  Start();
  ASSERT_TRUE(engine().LoadScene("Two"));
  TitleManager* first = Get<TitleManager>("First");
  ASSERT_TRUE(first);
  EXPECT_EQ(TitleManager::Slot(), first);
  // The first manager holds the slot right after loading; the duplicate's removal is checked once
  // a frame has passed.
  Frames(1);
  EXPECT_FALSE(Find("Second")) << "the duplicate's whole object is destroyed, with its other components";
  EXPECT_EQ(LiveCount<AudioManager>(engine()), 0);
  EXPECT_EQ(TitleManager::Slot(), first);
  EXPECT_EQ(TitleManager::Instance(), first);
  EXPECT_FALSE(log.Contains("は存在しません"));
}

TEST_F(Singletons, PersistentManagersStayTheFirstInstancesAcrossTitleArTitle) {
  UseCopyOfRealContent();
  // Replaces the AR scene in the copied content with a bare one, so the trip there and back brings
  // in no managers of its own.
  WriteScene("AR", R"({"objects": [{"name": "PlaneScene"}]})");
  Start();
  ASSERT_TRUE(engine().LoadScene("Title"));
  Frames(1);
  AudioManager* audio = AudioManager::Slot();
  SaveDataManager* save = SaveDataManager::Slot();
  TransitionManager* transition = TransitionManager::Slot();
  VolumeManager* volume = VolumeManager::Slot();
  // A reference rather than a plain pointer, because this manager dies with its scene: the
  // reference then reads as empty, where a pointer would dangle.
  engine::Ref<TitleManager> firstTitle(TitleManager::Slot());
  ASSERT_TRUE(audio && save && transition && volume && firstTitle);
  save->SaveDataSet(DATA_KEY::ALLACTION_PLAY, true);  // staged, not flushed

  transition->ChangeScene(SCENE_LIST::GAME, nullptr);
  ASSERT_TRUE(RunUntil([&] { return engine().ActiveSceneName() == "AR"; }, 6));
  EXPECT_FALSE(TitleManager::Slot()) << "a per-scene slot reads as empty once its scene is gone";
  transition->ChangeScene(SCENE_LIST::TITLE, nullptr);
  ASSERT_TRUE(RunUntil([&] { return engine().ActiveSceneName() == "Title"; }, 6));
  Frames(2);

  // The same addresses as before the trip, together with a live count of 1 each, show that the
  // reloaded title scene's duplicates gave way to the first instances.
  EXPECT_EQ(AudioManager::Slot(), audio);
  EXPECT_EQ(SaveDataManager::Slot(), save);
  EXPECT_EQ(TransitionManager::Slot(), transition);
  EXPECT_EQ(VolumeManager::Slot(), volume);
  EXPECT_EQ(LiveCount<AudioManager>(engine()), 1);
  EXPECT_EQ(LiveCount<SaveDataManager>(engine()), 1);
  EXPECT_EQ(LiveCount<TransitionManager>(engine()), 1);
  EXPECT_EQ(LiveCount<VolumeManager>(engine()), 1);
  EXPECT_EQ(save->SetDataCount(), 1) << "the survivor keeps its staged writes";
  EXPECT_EQ(audio->SeAudioSourceList.size(), 3u) << "the pool is made once per run";
  // The title manager is the opposite case: the old one is gone and a new one holds the slot.
  EXPECT_FALSE(firstTitle);
  ASSERT_TRUE(TitleManager::Slot()) << "the new title registered itself";
  EXPECT_EQ(TitleManager::Instance(), TitleManager::Slot());
}

// Asks for the volume holder in its own creation step, which may run before the holder's.
class EarlyAsker : public engine::Component {
 public:
  VolumeManager* found = nullptr;

 protected:
  void OnCreate() override { found = VolumeManager::Instance(); }
};

TEST_F(Singletons, AnEarlyLookupRegistersTheManagerAndItsOwnCheckThenSucceeds) {
  UseMinimalContent();
  Start();
  // Inside a batch the creation steps wait until the batch ends. Without it, AddComponent would
  // run the asker's step before the holder existed.
  engine().BeginCreationBatch();
  auto& asker = engine().CreateObject("Asker")->AddComponent<EarlyAsker>();
  engine::ObjectHandle holder = engine().CreateObject("Volume");
  auto& volume = holder->AddComponent<VolumeManager>();
  // Added but not yet registered: the slot is still empty, so the asker's lookup has to find the
  // component and register it.
  EXPECT_FALSE(VolumeManager::Slot());
  engine().EndCreationBatch();
  EXPECT_EQ(asker.found, &volume);
  EXPECT_EQ(VolumeManager::Slot(), &volume);
  // The manager now meets itself in the slot during its own check. If it took that for a
  // duplicate, it would destroy its own object.
  Frames(1);
  EXPECT_TRUE(holder) << "its registration check succeeded: the object stays";
  EXPECT_TRUE(engine().IsPersistent(holder)) << "and it went on to mark itself persistent";
  EXPECT_FALSE(log.Contains("は存在しません"));
}

TEST_F(Singletons, AskingForAMissingManagerWarnsEachTime) {
  UseMinimalContent();
  Start();
  EXPECT_EQ(VolumeManager::Instance(), nullptr);
  EXPECT_EQ(TitleManager::Instance(), nullptr);
  EXPECT_EQ(VolumeManager::Instance(), nullptr);
  // Two lookups give two warnings, so a miss is neither remembered nor silenced, and each message
  // names its own manager.
  EXPECT_EQ(log.Count("VolumeManagerは存在しません"), 2);
  EXPECT_EQ(log.Count("Ravo::manager::TitleManagerは存在しません"), 1);
  // Unlike Instance, Slot only reads the registry; the test above finds it empty without a warning
  // being logged.
  EXPECT_EQ(VolumeManager::Slot(), nullptr);
}

}  // namespace
