#include "audio/ravo_lip_sync.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "support/engine_fixture.h"

namespace {

using Ravo::elvarn::RavoLipSync;

// Clips at 30 samples a second, so at 30 frames a second the lip sync reads the next sample each
// frame. The pattern says which frames are loud ('L') or quiet ('Q').
class LipSync : public testing_support::EngineTest {
 protected:
  // Untouched: a weight no rule writes, so a frame that writes the mouth shows.
  static constexpr float kUntouched = 95;

  LipSync() {
    engine::ObjectHandle o = Create("Voice");
    source = &o->AddComponent<engine::AudioSource>();
    sync = &o->AddComponent<RavoLipSync>();
    mouth = &Create("Mouth")->AddComponent<engine::SkinnedMeshRenderer>();
    mouth->SetBlendShapeCount(2);
    sync->skinMeshRenderer = engine::Ref<engine::SkinnedMeshRenderer>(mouth);
    sync->mainMathMorphindex = 1;
    sync->MorphMoveThreshold = 0.1f;
    sync->OpenLipWeightLowerLimit = 10;
    sync->OpenLipUpdateFrameInterval = 3;
    sync->CloseLipUpdateFrameInterval = 2;
    sync->addCloseRatio = 0.5f;
    Frames(1);
  }
  static std::shared_ptr<engine::AudioClip> Clip(const std::string& left, const std::string& right = "") {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->frequency = 30;
    clip->channels = right.empty() ? 1 : 2;
    // Play starts between frames: the first frame after it reads sample 1.
    const std::string l = "Q" + left, r = "Q" + right;
    clip->lengthSamples = static_cast<int>(l.size());
    for (size_t i = 0; i < l.size(); ++i) {
      clip->samples.push_back(l[i] == 'L' ? -0.5f : 0.02f);
      if (!right.empty()) clip->samples.push_back(r[i] == 'L' ? 0.5f : 0.0f);
    }
    return clip;
  }
  void Speak(std::shared_ptr<engine::AudioClip> clip, bool setUp = true) {
    source->SetClip(std::move(clip));
    if (setUp) sync->SetUp();
    source->Play();
  }
  float Weight() const { return mouth->GetBlendShapeWeight(1); }
  // Each frame's weight, the mouth reset to kUntouched before every frame.
  std::vector<float> Run(int frames) {
    std::vector<float> out;
    for (int i = 0; i < frames; ++i) {
      mouth->SetBlendShapeWeight(1, kUntouched);
      Frames(1);
      out.push_back(Weight());
    }
    return out;
  }
  static bool Drawn(float w) { return w >= 10 && w <= 89 && w == static_cast<int>(w); }

  engine::AudioSource* source = nullptr;
  RavoLipSync* sync = nullptr;
  engine::SkinnedMeshRenderer* mouth = nullptr;
};

TEST_F(LipSync, OpensAt90ThenRedrawsEveryIntervalWhileLoud) {
  Speak(Clip("LLLLLLLLLL"));
  const auto w = Run(10);
  EXPECT_EQ(w[0], 90);
  for (int i : {1, 2, 4, 5, 7, 8}) EXPECT_EQ(w[i], kUntouched) << "frame " << i + 1;
  for (int i : {3, 6, 9}) EXPECT_TRUE(Drawn(w[i])) << "frame " << i + 1 << ": " << w[i];
}

TEST_F(LipSync, OneQuietFrameStartsTheNextOpenRunAfresh) {
  Speak(Clip("LLLLQL"));
  const auto w = Run(6);
  EXPECT_TRUE(Drawn(w[3]));
  EXPECT_EQ(w[4], kUntouched) << "the first quiet frame leaves the weight";
  EXPECT_EQ(w[5], 90);
}

TEST_F(LipSync, ClosesInStepsWithAGrowingDivisor) {
  Speak(Clip("LQQQQQQQ"));
  Frames(1);
  ASSERT_EQ(Weight(), 90);
  mouth->SetBlendShapeWeight(1, 80);  // the open run ends at 80
  std::vector<float> w;
  for (int i = 0; i < 7; ++i) {
    Frames(1);
    w.push_back(Weight());
  }
  EXPECT_FLOAT_EQ(w[0], 80);
  EXPECT_FLOAT_EQ(w[2], 80);          // divided by 1
  EXPECT_FLOAT_EQ(w[4], 80 / 1.5f);   // 53.3
  EXPECT_FLOAT_EQ(w[6], 80 / 1.5f / 2);  // 26.7
  EXPECT_FLOAT_EQ(w[5], w[4]);
}

TEST_F(LipSync, CountersCarryOverToTheNextClip) {
  Speak(Clip("LL"));
  Run(3);  // two loud frames, then the end
  EXPECT_EQ(source->Clip(), nullptr) << "a finished clip is let go";
  Speak(Clip("LLLL"));
  const auto w = Run(2);
  EXPECT_EQ(w[0], kUntouched) << "still the same open run: no fresh 90";
  EXPECT_TRUE(Drawn(w[1]));
}

TEST_F(LipSync, ReadsTheFirstChannelOfAStereoClip) {
  Speak(Clip("LLQQ", "QQLL"));
  const auto w = Run(4);
  EXPECT_EQ(w[0], 90);
  EXPECT_EQ(w[2], kUntouched);
  EXPECT_NE(w[3], 90) << "the right channel's loud samples do not open the mouth";
}

TEST_F(LipSync, KeepsTheLastWeightWhenAClipEndsAndSkipsSamplesItNeverCopied) {
  Speak(Clip("LL"));
  Frames(3);
  EXPECT_EQ(source->Clip(), nullptr);
  EXPECT_EQ(Weight(), 90);

  Speak(Clip("L"));
  Speak(Clip("QQQQLLLL"), false);  // a new clip without SetUp: only the first two samples are known
  const auto w = Run(6);
  for (int i = 1; i < 6; ++i) EXPECT_EQ(w[i], kUntouched) << "frame " << i + 1;
}

TEST_F(LipSync, TakesANonPositiveIntervalAsOne) {
  auto& o = Create("Other")->AddComponent<RavoLipSync>();
  o.OpenLipUpdateFrameInterval = 0;
  o.CloseLipUpdateFrameInterval = -2;
  Frames(1);
  EXPECT_EQ(o.OpenLipUpdateFrameInterval, 1);
  EXPECT_EQ(o.CloseLipUpdateFrameInterval, 1);
  EXPECT_TRUE(log.Contains("OpenLipUpdateFrameInterval is 0"));
  EXPECT_NE(o.GetObject().GetComponent<engine::AudioSource>(), nullptr) << "it brings its own source";
}

}  // namespace
