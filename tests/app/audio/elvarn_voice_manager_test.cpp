/*
 * Cues voices on a manager wired to an audio source, advances frames, and checks what the source
 * plays, which clips stay resident in the resources and what the lip sync does to the mouth. The
 * lip sync is observed from outside, mainly through the weight of one blend shape on a separate
 * mouth object. The fixture writes the clips before the app starts and connects the references
 * before the frame that ends the setup, so each test begins with a wired but silent voice.
 */
#include "audio/elvarn_voice_manager.h"

#include <gtest/gtest.h>

#include "audio/ravo_lip_sync.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/wav_builder.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/resources/resources.h"
#include "support/app_fixture.h"

namespace {

// The voice source with its lip sync and the manager, over content with two loud clips.
class Voice : public testing_support::AppTest {
 protected:
  void SetUp() override {
    UseOwnContent();
    content.Write("rooms/living_room.json", R"({"name": "r", "planes": [{"id": "floor", "kind": "floor",
      "height": 0, "rect": {"center": [0, 0], "size": [2, 2]}}]})");
    // Tests pass only the last part of this path, so PlayVoice("long") has to resolve to
    // VOICE/long.
    WriteClip("VOICE/long", 3.0);
    WriteClip("VOICE/short", 0.5);
    Start();
    engine::ObjectHandle o = engine().CreateObject("Voice");
    source = &o->AddComponent<engine::AudioSource>();
    sync = &o->AddComponent<Ravo::elvarn::RavoLipSync>();
    mouth = &engine().CreateObject("Mouth")->AddComponent<engine::SkinnedMeshRenderer>();
    mouth->SetBlendShapeCount(1);
    sync->skinMeshRenderer = engine::Ref<engine::SkinnedMeshRenderer>(mouth);
    sync->MorphMoveThreshold = 0.1f;
    sync->OpenLipWeightLowerLimit = 10;
    sync->OpenLipUpdateFrameInterval = 3;
    voice = &engine().CreateObject("VoiceManager")->AddComponent<ElvarnVoiceManager>();
    voice->elvarnAudioSource = engine::Ref<engine::AudioSource>(source);
    Frames(1);
  }
  // A steady loud tone, 8 kHz mono.
  void WriteClip(const std::string& path, double seconds) {
    // 3.0 seconds at 8000 Hz give the 24000 samples that the first test expects in the lip sync. A
    // value of 16000 is about half of full 16-bit scale, well above the threshold of 0.1.
    std::vector<std::int16_t> samples(static_cast<size_t>(8000 * seconds), 16000);
    auto bytes = test::MakeWav(1, 8000, samples);
    content.Write(path + ".wav", std::string(bytes.begin(), bytes.end()));
  }
  // Frames in which the lip sync wrote the mouth.
  std::vector<int> WritesOver(int frames) {
    std::vector<int> out;
    for (int i = 0; i < frames; ++i) {
      // 95 lies above the 90 written when the mouth opens, so a frame that still shows 95 had no
      // write.
      mouth->SetBlendShapeWeight(0, 95);
      Frames(1);
      if (mouth->GetBlendShapeWeight(0) != 95) out.push_back(i);
    }
    return out;
  }

  engine::AudioSource* source = nullptr;
  Ravo::elvarn::RavoLipSync* sync = nullptr;
  engine::SkinnedMeshRenderer* mouth = nullptr;
  ElvarnVoiceManager* voice = nullptr;
};

TEST_F(Voice, PlaysTheNamedClipAndGivesItToTheLipSync) {
  voice->PlayVoice("long");
  ASSERT_TRUE(source->Clip());
  EXPECT_EQ(source->Clip()->name, "VOICE/long");
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(sync->sampleDatas.size(), 24000u);
  EXPECT_FALSE(voice->isPause);
  Frames(1);
  EXPECT_EQ(mouth->GetBlendShapeWeight(0), 90);
}

TEST_F(Voice, AMissingClipLeavesTheCurrentVoicePlaying) {
  voice->PlayVoice("long");
  Frames(3);
  // A name with no file behind it is only logged; clip and playback both survive the failed cue.
  voice->PlayVoice("nothing_here");
  EXPECT_TRUE(log.Contains("clipがnull"));
  EXPECT_EQ(source->Clip()->name, "VOICE/long");
  EXPECT_TRUE(source->IsPlaying());
}

TEST_F(Voice, PausingKeepsTheClipAndTheMouthsRhythm) {
  voice->PlayVoice("long");
  Frames(4);
  voice->PauseVoice(true);
  EXPECT_TRUE(voice->isPause);
  const int position = source->TimeSamples();
  // The frozen sample is loud: the open run goes on, redrawing every third frame.
  const auto writes = WritesOver(9);
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[1] - writes[0], 3);
  EXPECT_EQ(writes[2] - writes[1], 3);
  EXPECT_TRUE(source->Clip()) << "a paused clip is not released";
  EXPECT_TRUE(host->Resources().IsResident("VOICE/long"));
  EXPECT_EQ(source->TimeSamples(), position);

  voice->PauseVoice(false);
  EXPECT_FALSE(voice->isPause);
  Frames(1);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_GT(source->TimeSamples(), position);
}

TEST_F(Voice, AFinishedClipIsReleased) {
  voice->PlayVoice("short");
  // The clip lasts 0.5 seconds: still resident at 0.4, released by 0.7 with no call to stop it.
  Seconds(0.4);
  EXPECT_TRUE(host->Resources().IsResident("VOICE/short"));
  Seconds(0.3);
  EXPECT_FALSE(source->Clip());
  EXPECT_FALSE(host->Resources().IsResident("VOICE/short"));
}

TEST_F(Voice, AVoiceCuedOverAnotherReleasesTheOneItReplaces) {
  voice->PlayVoice("long");
  Frames(3);
  // No frame passes between this cue and the checks, so the old clip has to be released within the
  // call itself.
  voice->PlayVoice("short");
  EXPECT_EQ(source->Clip()->name, "VOICE/short");
  EXPECT_FALSE(host->Resources().IsResident("VOICE/long"));
  EXPECT_TRUE(host->Resources().IsResident("VOICE/short"));
  voice->PlayVoice("short");  // the same clip again stays
  EXPECT_TRUE(host->Resources().IsResident("VOICE/short"));
}

TEST_F(Voice, ResetStopsAtOnceAndLeavesTheMouthAsItWas) {
  voice->PlayVoice("long");
  Frames(5);
  const float weight = mouth->GetBlendShapeWeight(0);
  voice->ResetVoice();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_FALSE(source->Clip());
  EXPECT_FALSE(voice->isPause);
  EXPECT_FALSE(host->Resources().IsResident("VOICE/long"));
  // Five frames exceed the redraw interval of 3, so a lip sync still following the voice would
  // have reached another redraw.
  Frames(5);
  EXPECT_EQ(mouth->GetBlendShapeWeight(0), weight);
  // Calling back() on an empty list is undefined, hence the assertion first.
  ASSERT_FALSE(host->Audio().Records().empty());
  EXPECT_EQ(host->Audio().Records().back().end, engine::SoundEnd::Stopped);
}

TEST_F(Voice, PausingWithoutAClipOrASourceChangesNothing) {
  voice->PauseVoice(true);
  EXPECT_TRUE(log.Contains("クリップない"));
  EXPECT_FALSE(voice->isPause);
  // The two refusals log different texts, so the message from the first cannot satisfy the second
  // check.
  voice->elvarnAudioSource.Reset();
  voice->PauseVoice(true);
  EXPECT_TRUE(log.Contains("エルヴァンのオーディオソースが塗る"));
  EXPECT_FALSE(voice->isPause);
}

}  // namespace
