/*
 * Plays clips on a simulated clock, mixes what was heard into a WAV file and reads that back with
 * libsndfile to compare single samples. The sound sources report to an output that keeps samples,
 * and the mix is built from it afterwards. Since an engine frame is exactly 100 mix frames, each
 * play, pause or volume change lands on a known mix frame. The last test holds the live mix, taken
 * frame by frame, against the file.
 */
#include "platform/audio/audio_mixdown.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <functional>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/audio_source.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::TempDir;

namespace {

constexpr int kRate = 3000;           // 100 sample frames per engine frame at 30 fps
// Two steps of 16-bit storage, as one step is 1/32768.
constexpr float kPcm = 1.0f / 16384;  // what 16-bit storage may move a value by, with room

// Samples are stored interleaved, while the length counts sample frames: 300 frames of stereo make
// 600 floats.
std::shared_ptr<AudioClip> Clip(const std::string& name, int frames, std::function<float(int, int)> sample,
                                int channels = 1, int frequency = kRate) {
  auto c = std::make_shared<AudioClip>();
  c->name = name;
  c->frequency = frequency;
  c->channels = channels;
  c->lengthSamples = frames;
  for (int i = 0; i < frames; ++i)
    for (int ch = 0; ch < channels; ++ch) c->samples.push_back(sample(i, ch));
  return c;
}
std::shared_ptr<AudioClip> Constant(float v, int frames) {
  return Clip("SE/const", frames, [v](int, int) { return v; });
}
// Sample i is i / 1000: where a stretch is in the clip shows in the mix.
std::shared_ptr<AudioClip> Ramp(int frames, int frequency = kRate) {
  // Keep the length to about 1000 frames, since beyond that the ramp passes full scale and would
  // be clipped.
  return Clip(
      "VOICE/ramp", frames, [](int i, int) { return i / 1000.0f; }, 1, frequency);
}

struct Wav {
  SF_INFO info{};
  std::vector<float> samples;
  // There is no range check, so tests assert the frame count before they read.
  float At(long long frame, int channel = 0) const {
    return samples[static_cast<size_t>(frame) * info.channels + channel];
  }
};

// Returns an empty result after recording the failure, because a fatal gtest assertion needs a
// function that returns void.
Wav ReadWav(const std::filesystem::path& file) {
  Wav w;
  SNDFILE* f = sf_open(file.c_str(), SFM_READ, &w.info);
  if (!f) {
    ADD_FAILURE() << "cannot read " << file << ": " << sf_strerror(nullptr);
    return w;
  }
  w.samples.resize(static_cast<size_t>(w.info.frames) * w.info.channels);
  sf_readf_float(f, w.samples.data(), w.info.frames);
  sf_close(f);
  return w;
}

class MixDownTest : public EngineTest {
 protected:
  // Keeping samples must be asked for here, as MixDown refuses an output that did not keep them.
  MixDownTest() : output(std::make_unique<AudioOutput>(*engine, AudioOutputOptions{.keepSamples = true})) {}
  ~MixDownTest() override { output.reset(); }

  AudioSource& Source(const char* name, std::shared_ptr<AudioClip> clip, float volume = 1) {
    auto& s = engine->Find(Create(name))->AddComponent<AudioSource>();
    s.SetClip(std::move(clip));
    s.SetVolume(volume);
    return s;
  }
  Wav Mix(MixOptions options = {kRate, 1}) {
    std::string error;
    EXPECT_TRUE(MixDown(*output, file, options, &error)) << error;
    return ReadWav(file);
  }

  TempDir dir;
  std::filesystem::path file = dir.Path() / "run.wav";
  std::unique_ptr<AudioOutput> output;
};

// The pause lasts 300 mix frames, so from mix frame 500 on, mix frame k plays clip sample k - 300.
// The mix ends with the sound, at 600 + 300 = 900, although the engine runs on to 1600.
TEST_F(MixDownTest, EachStretchSoundsAtItsTimeFromItsPlaceInTheClip) {
  AudioSource& voice = Source("Voice", Ramp(600), 0.5f);
  voice.Play();
  Frames(2);  // mix frames 0-199: the ramp's first 200 samples
  voice.Pause();
  Frames(3);
  voice.UnPause();  // mix frame 500, from sample 200 of the clip
  Frames(1);
  voice.SetVolume(1);  // mix frame 600
  Frames(10);          // the clip ran out at mix frame 900

  const Wav w = Mix();
  ASSERT_EQ(w.info.samplerate, kRate);
  ASSERT_EQ(w.info.channels, 1);
  ASSERT_EQ(w.info.frames, 900);
  EXPECT_NEAR(w.At(0), 0.0f, kPcm);
  EXPECT_NEAR(w.At(199), 0.5f * 0.199f, kPcm);
  for (int k : {200, 350, 499}) EXPECT_NEAR(w.At(k), 0.0f, kPcm) << k;  // paused
  EXPECT_NEAR(w.At(500), 0.5f * 0.200f, kPcm);
  EXPECT_NEAR(w.At(599), 0.5f * 0.299f, kPcm);
  EXPECT_NEAR(w.At(600), 1.0f * 0.300f, kPcm);
  EXPECT_NEAR(w.At(899), 1.0f * 0.599f, kPcm);
}

// A covers mix frames 0-299, B 100-399 and C 100-249. The probes fall where A is alone, where all
// three sound, where A and B remain, and where only B is left.
TEST_F(MixDownTest, OverlappingSoundsAddUpAndTheSumIsClipped) {
  Source("A", Constant(0.25f, 300)).Play();
  Frames(1);
  Source("B", Constant(0.5f, 300)).Play();
  Source("C", Constant(0.5f, 150)).Play();
  Frames(10);

  const Wav w = Mix();
  ASSERT_EQ(w.info.frames, 400);
  EXPECT_NEAR(w.At(50), 0.25f, kPcm);
  EXPECT_NEAR(w.At(120), 1.0f, kPcm);   // 1.25, clipped
  EXPECT_NEAR(w.At(260), 0.75f, kPcm);  // C is over
  EXPECT_NEAR(w.At(320), 0.5f, kPcm);   // A is over
}

// The loop has no end of its own, so the mix stops at the present: three engine frames give 300
// mix frames, which is the 100-sample clip three times over.
TEST_F(MixDownTest, LoopsRepeatAndSoundsStillPlayingAreMixedUpToNow) {
  AudioSource& music = Source("Music", Ramp(100));
  music.SetLoop(true);
  music.Play();
  Frames(3);

  const Wav w = Mix();
  ASSERT_EQ(w.info.frames, 300);
  for (int k : {0, 57, 99}) {
    EXPECT_NEAR(w.At(k), k / 1000.0f, kPcm) << k;
    EXPECT_NEAR(w.At(k + 100), k / 1000.0f, kPcm) << k;
    EXPECT_NEAR(w.At(k + 200), k / 1000.0f, kPcm) << k;
  }
}

struct FormatCase {
  const char* name;
  int clipChannels;
  int clipRate;
  // May differ from the clip's channel count, in which case the mix has to map one onto the other.
  int mixChannels;
  // Expected value of mix frame k, channel ch, for a clip whose channel c, sample i is (i + 100 c) / 1000.
  std::function<float(int k, int ch)> expected;
};
void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.name;
}

class MixDownFormat : public MixDownTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(MixDownFormat, ChannelsAreMappedAndRatesConverted) {
  const FormatCase& c = GetParam();
  // A tenth of the rate is 0.1 s at any rate: 150 samples at 1500 Hz or 600 at 6000 Hz, and 300
  // mix frames either way.
  auto clip = Clip(
      "SE/multi", c.clipRate / 10, [](int i, int ch) { return (i + 100 * ch) / 1000.0f; }, c.clipChannels,
      c.clipRate);
  Source("S", clip).Play();
  Frames(3);  // the clip lasts 0.1 s
  const Wav w = Mix({kRate, c.mixChannels});
  ASSERT_EQ(w.info.channels, c.mixChannels);
  ASSERT_EQ(w.info.frames, 300);
  for (int k : {0, 1, 2, 3, 101, 250, 298})
    for (int ch = 0; ch < c.mixChannels; ++ch)
      EXPECT_NEAR(w.At(k, ch), c.expected(k, ch), kPcm) << "frame " << k << " channel " << ch;
}

// Averaging k and k + 100 gives k + 50. At half rate, mix frame 101 lies at clip position 50.5 and
// expects 0.0505; at double rate, mix frame 250 reads sample 500. The third channel is offset by
// 200, so any of it leaking into the first two would show.
INSTANTIATE_TEST_SUITE_P(
    Cases, MixDownFormat,
    ::testing::Values(
        FormatCase{"MonoOnBothSides", 1, kRate, 2, [](int k, int) { return k / 1000.0f; }},
        FormatCase{"StereoKeepsItsSides", 2, kRate, 2,
                   [](int k, int ch) { return (k + 100 * ch) / 1000.0f; }},
        FormatCase{"ThreeChannelsKeepTheFirstTwo", 3, kRate, 2,
                   [](int k, int ch) { return (k + 100 * ch) / 1000.0f; }},
        FormatCase{"StereoToMonoAverages", 2, kRate, 1, [](int k, int) { return (k + 50) / 1000.0f; }},
        // Half the rate: every other mix frame falls between two clip samples.
        FormatCase{"HalfRateInterpolates", 1, kRate / 2, 1,
                   [](int k, int) { return std::min(k / 2.0f, 149.0f) / 1000.0f; }},
        FormatCase{"DoubleRateSkips", 1, kRate * 2, 1, [](int k, int) { return 2 * k / 1000.0f; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MixDownTest, RefusalsNameTheFileAndLeaveNothingBehind) {
  Source("A", Constant(0.25f, 300)).Play();
  Frames(1);
  std::string error;

  // The folder does not exist, so the file cannot be created there.
  EXPECT_FALSE(MixDown(*output, dir.Path() / "missing" / "run.wav", {}, &error));
  EXPECT_NE(error.find("missing/run.wav"), std::string::npos) << error;

  EXPECT_FALSE(MixDown(*output, file, {kRate, 6}, &error));
  EXPECT_EQ(error, "cannot mix into '" + file.string() + "': 6 channels at 3000 Hz is not a mix we write");

  // The first output goes before another is set up on the same engine. The new one has default
  // options and so keeps no samples.
  output.reset();
  AudioOutput plain(*engine);
  EXPECT_FALSE(MixDown(plain, file, {}, &error));
  EXPECT_EQ(error, "cannot mix into '" + file.string() + "': the audio output did not keep the samples");
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// The first mix holds 3000 frames. B starts one engine frame later, at 3100, and ends at 3400, so
// the second mix must contain the old sound, the gap and the new one.
TEST_F(MixDownTest, AnEarlierMixIsReplacedWhole) {
  Source("A", Constant(0.25f, 3000)).Play();
  Frames(30);
  Mix();
  Frames(1);
  Source("B", Constant(-0.5f, 300)).Play();
  Frames(10);
  const Wav w = Mix();
  EXPECT_EQ(w.info.frames, 3400);
  EXPECT_NEAR(w.At(3200), -0.5f, kPcm);
  // Only the mix itself in the folder: the temporary file is gone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

}  // namespace

namespace {

// The live mix, taken after every frame, is the mix-down cut in frames: the same samples, with
// pauses, volume changes, a loop and a sound still playing at the end.
TEST_F(MixDownTest, TheLiveMixFrameByFrameIsTheMixDown) {
  // Created before anything plays and asked after every frame, so each block holds just the 100
  // samples of that frame.
  LiveMix live(*output, {kRate, 1});
  std::vector<float> heard, block;
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      Frames(1);
      EXPECT_EQ(live.MixUntilNow(block), 100);  // 1/30 s at 3000 Hz
      heard.insert(heard.end(), block.begin(), block.end());
    }
  };
  AudioSource& voice = Source("Voice", Ramp(400), 0.5f);
  // A loop of 70 samples does not divide the block of 100, so the clip wraps inside blocks and not
  // only at their edges.
  AudioSource& music = Source("Music", Ramp(70));
  music.SetLoop(true);
  voice.Play();
  music.Play();
  frames(2);
  voice.Pause();
  frames(2);
  voice.UnPause();
  voice.SetVolume(0.25f);
  // The voice resumes at mix frame 400 and runs out at 600, while the music plays on to the end at
  // 1000.
  frames(6);

  const Wav w = Mix();
  ASSERT_EQ(static_cast<size_t>(w.info.frames), heard.size());
  for (size_t k = 0; k < heard.size(); ++k) ASSERT_NEAR(heard[k], w.samples[k], kPcm) << "sample " << k;
  // Two silent mixes would agree as well. Here the voice gives 0.5 * 0.150 and the music, at
  // sample 150 - 140 = 10, adds 0.010, so about 0.085 is heard.
  EXPECT_GT(heard[150], 0.0f);
}

}  // namespace
