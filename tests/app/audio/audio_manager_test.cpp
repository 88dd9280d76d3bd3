// Effects and music from the pools: overlapping sounds, start volumes, the music fade-out with its
// release, temporary sources, unloadable clips, and the volume holder's levels.
#include "audio/audio_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>

#include "app/support/app_ui_test.h"
#include "audio/volume_manager.h"
#include "core/save_data_manager.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/audio_source.h"
#include "platform/resources/resources.h"
#include "platform/storage/key_value_store.h"

namespace {

using namespace Ravo::manager;

// Plays effects and music through an AudioManager built in an otherwise small scene and checks the
// result in the host's sound records. Each kind of sound has a pool of sources; when the pool is
// busy a temporary source is added and removed again once its sound is over. Starting volumes come
// from the VolumeManager, whose own loading of stored levels is tested in the second half. Clips
// are copies of the real content, so a test may delete one.
class Sounds : public app_test::AppUiTest {
 protected:
  // Builds the scene in one creation batch, so the objects and pool sizes are filled in before the
  // manager runs its first frame. Passing nullopt as the level leaves out the volume holder
  // altogether.
  void StartWith(unsigned seSources, unsigned soundSources, std::optional<float> seVolume = 0.25f) {
    UseCopyOfRealContent();
    Start();
    engine().BeginCreationBatch();
    engine::ObjectHandle root = engine().CreateObject("Audio");
    se = engine().CreateObject("SE", root);
    sound = engine().CreateObject("Sound", root);
    audio = &root->AddComponent<AudioManager>();
    audio->SEObj = se;
    audio->SoundObj = sound;
    audio->SESourceCount = seSources;
    audio->SoundSourceCount = soundSources;
    if (seVolume) volume = &engine().CreateObject("Volume")->AddComponent<VolumeManager>();
    engine().EndCreationBatch();
    Frames(1);
    // Must follow the first frame: the holder takes its stored or default levels there and would
    // overwrite a level set earlier.
    if (volume) volume->SetSeVolume(*seVolume);
  }
  size_t SourcesOn(engine::ObjectHandle h) { return h->GetComponents<engine::AudioSource>().size(); }
  std::vector<std::string> SoundingClips() {
    std::vector<std::string> out;
    for (auto* r : host->Audio().Sounding()) out.emplace_back(r->clip);
    return out;
  }
  // Searches all records, finished sounds included, and keeps the latest match, so a stopped sound
  // can still be examined. Returns null if the clip was never started.
  const engine::SoundRecord* LastOf(const std::string& clip) {
    const engine::SoundRecord* last = nullptr;
    for (auto& r : host->Audio().Records())
      if (r.clip == clip) last = &r;
    return last;
  }

  AudioManager* audio = nullptr;
  VolumeManager* volume = nullptr;
  engine::ObjectHandle se, sound;
};

TEST_F(Sounds, TwoEffectsInOneFrameWithAPoolOfOneBothPlayAndThePoolShrinksBack) {
  StartWith(1, 1);
  // Remembers the pool's own source, to check later that it is the one that stays and the
  // temporary one that goes.
  const engine::Ref<engine::AudioSource> pooled = audio->SeAudioSourceList.at(0);
  audio->PlaySE(SE::SE_OK);
  // No frame passes between the two calls, so the single pooled source is still busy and the
  // second effect needs a source of its own.
  audio->PlaySE(SE::SE_CANCEL);
  EXPECT_EQ(SoundingClips(), (std::vector<std::string>{"SE/ok", "SE/cancel"}));
  EXPECT_EQ(audio->SeAudioSourceList.size(), 2u);
  EXPECT_EQ(SourcesOn(se), 2u);
  // Long enough for both effects to end, after which the list and the object must be back to one
  // source.
  Seconds(1);
  EXPECT_TRUE(SoundingClips().empty());
  ASSERT_EQ(audio->SeAudioSourceList.size(), 1u);
  EXPECT_EQ(audio->SeAudioSourceList[0], pooled);
  EXPECT_EQ(SourcesOn(se), 1u);
}

struct Level {
  const char* name;
  std::optional<float> seVolume;  // none: no volume holder
  // Half the effect level: 0.25 gives 0.125 and 1.0 gives 0.5. Without a holder the result is the
  // same as at the default level of 0.25.
  float expected;
};

class StartVolumes : public Sounds, public ::testing::WithParamInterface<Level> {};

TEST_P(StartVolumes, EffectsAndMusicStartAtHalfTheEffectLevel) {
  StartWith(1, 1, GetParam().seVolume);
  audio->PlaySE(SE::CAMERA);
  audio->PlaySound(SOUND::SOUND_TITLE, false);
  ASSERT_EQ(host->Audio().Sounding().size(), 2u);
  for (auto* r : host->Audio().Sounding()) EXPECT_FLOAT_EQ(r->volume, GetParam().expected) << r->clip;
}

INSTANTIATE_TEST_SUITE_P(Levels, StartVolumes,
                         ::testing::Values(Level{"Default", 0.25f, 0.125f}, Level{"Full", 1.0f, 0.5f},
                                           Level{"Muted", 0.0f, 0.0f},
                                           Level{"NoVolumeHolder", std::nullopt, 0.125f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sounds, ALevelChangeLeavesPlayingMusicAlone) {
  StartWith(1, 1);
  audio->PlaySound(SOUND::SOUND_TITLE, true);
  Frames(2);
  // A sound started now would play at 0.5, but the running music has to keep the 0.25 * 0.5 =
  // 0.125 it started with, without a recorded change and without a restart.
  volume->SetSeVolume(1);
  Seconds(1);
  const engine::SoundRecord* music = LastOf("SOUND/Title");
  ASSERT_TRUE(music && music->Sounding());
  EXPECT_FLOAT_EQ(music->volume, 0.125f);
  EXPECT_TRUE(music->volumeChanges.empty());
  EXPECT_EQ(log.Count("BGMPlay"), 1);
}

TEST_F(Sounds, StopAllSoundFadesToSilenceInTheTimeGivenThenReleasesTheClip) {
  StartWith(1, 2);
  audio->PlaySound(SOUND::SOUND_TITLE, true);
  Frames(3);
  ASSERT_TRUE(host->Resources().IsResident("SOUND/Title"));
  engine::AudioSource& source = *audio->SoundAudioSourceList[0];
  audio->StopAllSound(1);
  // Halfway through the fade the volume must lie strictly between silence and the start value,
  // which rules out both a sudden cut and a fade that has not begun.
  Seconds(0.5);
  EXPECT_GT(source.Volume(), 0.0f);
  EXPECT_LT(source.Volume(), 0.125f);
  EXPECT_TRUE(source.IsPlaying());
  Seconds(0.5);
  EXPECT_FALSE(source.IsPlaying());
  const engine::SoundRecord* music = LastOf("SOUND/Title");
  ASSERT_TRUE(music);
  EXPECT_EQ(music->end, engine::SoundEnd::Stopped);
  // The fade was asked for three frames after the start, which is 3 / 30 = 0.1 s. The stop must
  // come 1 s after that, give or take one frame.
  EXPECT_NEAR(music->stopTime - (music->startTime + 3.0 / 30), 1.0, 1.0 / 30 + 1e-6);
  ASSERT_FALSE(music->volumeChanges.empty());
  EXPECT_FLOAT_EQ(music->volumeChanges.back().volume, 0.0f);
  EXPECT_FALSE(source.Clip());
  EXPECT_FALSE(host->Resources().IsResident("SOUND/Title"));

  // The faded source is used again, so this also checks that the clip is loaded anew and the
  // volume set back to 0.125 and not left at zero.
  audio->PlaySound(SOUND::SOUND_TITLE, true);
  EXPECT_TRUE(host->Resources().IsResident("SOUND/Title"));
  ASSERT_EQ(host->Audio().Sounding().size(), 1u);
  EXPECT_FLOAT_EQ(host->Audio().Sounding()[0]->volume, 0.125f);
}

TEST_F(Sounds, MusicOnATemporarySourceLoopsUntilStopped) {
  StartWith(1, 1);
  audio->PlaySound(SOUND::SOUND_TITLE, true);
  // The pool's only source is busy with the first call, so this music goes to a temporary source,
  // which must take over the loop setting as well.
  audio->PlaySound(SOUND::SOUND_TITLE, true);
  ASSERT_EQ(audio->SoundAudioSourceList.size(), 2u);
  EXPECT_TRUE(audio->SoundAudioSourceList[1]->Loop());
  Seconds(9);  // past the end of the 8 s clip
  EXPECT_EQ(host->Audio().Sounding().size(), 2u);
  audio->StopAllSound(0.5);
  // A little longer than the 0.5 s fade, so that the temporary source has also been removed.
  Seconds(0.6);
  EXPECT_TRUE(host->Audio().Sounding().empty());
  EXPECT_EQ(audio->SoundAudioSourceList.size(), 1u);
  EXPECT_EQ(SourcesOn(sound), 1u);
}

TEST_F(Sounds, AnUnloadableClipSoundsNothingAndItsTemporarySourceGoesAtOnce) {
  StartWith(1, 1);
  std::filesystem::remove(content.Path() / "SE" / "camera.wav");
  // Occupies the single pooled source, which forces the missing clip onto a temporary one.
  audio->PlaySE(SE::SE_OK);
  audio->PlaySE(SE::CAMERA);
  EXPECT_EQ(audio->SeAudioSourceList.size(), 1u);
  // The list is already back to one entry, but the component itself is counted after another
  // frame, when its removal has taken effect.
  Frames(1);
  EXPECT_EQ(SourcesOn(se), 1u);
  EXPECT_EQ(SoundingClips(), std::vector<std::string>{"SE/ok"});
  EXPECT_TRUE(log.Contains("SE/camera"));
}

class Volumes : public app_test::AppUiTest {};

TEST_F(Volumes, TheHolderTakesTheStoredLevelsOnItsFirstFrameOrTheDefaults) {
  UseMinimalContent();
  Start();
  // The store holds levels from the start, yet without a SaveDataManager in the scene the holder
  // must ignore them and use its defaults.
  host->Store().SetFloat("seVolume", 0.7f);
  host->Store().SetFloat("voiceVolume", 0.4f);
  auto& alone = engine().CreateObject("Alone")->AddComponent<VolumeManager>();
  Frames(1);
  EXPECT_EQ(alone.SeVolume, 0.25f) << "no save store: defaults";
  EXPECT_EQ(alone.VoiceVolume, 1.0f);
  // The first holder is removed before the second is created, so the two do not meet.
  engine().Destroy(alone.GetObjectHandle());
  Frames(1);

  // Both are created in one batch, so the save manager is already there when the holder reads its
  // levels on its first frame.
  engine().BeginCreationBatch();
  engine().CreateObject("Save")->AddComponent<SaveDataManager>();
  auto& stored = engine().CreateObject("Volume")->AddComponent<VolumeManager>();
  engine().EndCreationBatch();
  Frames(1);
  EXPECT_EQ(stored.SeVolume, 0.7f);
  EXPECT_EQ(stored.VoiceVolume, 0.4f);
  EXPECT_TRUE(engine().IsPersistent(stored.GetObjectHandle()));
}

// Levels a store may hold outside the sliders' range, read back by the shipped title scene's volume
// holder: each is brought into 0..1 with a warning naming key and values (the store itself refuses a NaN),
// and the title music starts at half the level that is used.
struct StoredLevels {
  const char* name;
  float se, voice;
  float usedSe, usedVoice;
  std::vector<std::string> warnings;
};
// Lets GoogleTest print a row by its name when a test fails.
void PrintTo(const StoredLevels& row, std::ostream* os) { *os << row.name; }

class StoredVolumes : public app_test::AppUiTest, public ::testing::WithParamInterface<StoredLevels> {};

TEST_P(StoredVolumes, AreBroughtIntoTheSlidersRangeOnLoad) {
  const StoredLevels& row = GetParam();
  UseCopyOfRealContent();
  Start();
  host->Store().SetFloat("seVolume", row.se);
  host->Store().SetFloat("voiceVolume", row.voice);
  // The levels survive on disk and are read by the next run.
  ASSERT_TRUE(host->Store().Flush());
  host.reset();
  Start();
  ASSERT_TRUE(engine().LoadScene("Title"));
  Frames(2);
  VolumeManager* volumes = VolumeManager::Slot();
  ASSERT_TRUE(volumes);
  EXPECT_EQ(volumes->SeVolume, row.usedSe);
  EXPECT_EQ(volumes->VoiceVolume, row.usedVoice);
  // Exactly one line for each value out of range, so the warning is neither lost nor repeated on
  // later frames.
  for (const std::string& warning : row.warnings) EXPECT_EQ(log.Count(warning), 1) << warning;
  if (row.warnings.empty()) EXPECT_FALSE(log.Contains("stored volume"));
  const engine::SoundRecord* music = nullptr;
  // Picks out the music by its loop flag, as effects may be sounding too.
  for (auto* r : host->Audio().Sounding())
    if (r->loop) music = r;
  ASSERT_TRUE(music) << "the title music plays";
  EXPECT_FLOAT_EQ(music->volume, row.usedSe * 0.5f);
}

constexpr float kInf = std::numeric_limits<float>::infinity();

// The first two rows leave the range in opposite directions for the two levels, so a mixed-up key
// or limit shows in a value or a warning. The last two must load unchanged and without a warning,
// which makes 0 and 1 themselves part of the range.
INSTANTIATE_TEST_SUITE_P(
    Rows, StoredVolumes,
    ::testing::Values(
        StoredLevels{"AboveAndBelow", 5.0f, -1.0f, 1.0f, 0.0f,
                     {"stored volume \"seVolume\" is 5, outside 0 to 1: 1 is used",
                      "stored volume \"voiceVolume\" is -1, outside 0 to 1: 0 is used"}},
        StoredLevels{"Infinite", -kInf, kInf, 0.0f, 1.0f,
                     {"stored volume \"seVolume\" is -inf, outside 0 to 1: 0 is used",
                      "stored volume \"voiceVolume\" is inf, outside 0 to 1: 1 is used"}},
        StoredLevels{"TheEdgesAsTheyAre", 0.0f, 1.0f, 0.0f, 1.0f, {}},
        StoredLevels{"InRange", 0.6f, 0.3f, 0.6f, 0.3f, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
