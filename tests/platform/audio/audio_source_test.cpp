/*
 * Checks AudioSource playback against the engine's frame clock and against the records an
 * AudioOutput keeps of it. The fixture attaches an output to the test engine; a test makes sources
 * with synthetic clips, drives them with Play, Pause, Stop or a seek, and moves time on with
 * Frames(n). It then compares the source's own state with the SoundRecord entries. A record covers
 * one unbroken stretch of sound, so a resume, a seek or a loop change while playing closes one and
 * opens the next. Later tests cover the listener count and loading sources from scene files.
 */
#include "platform/audio/audio_source.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_components.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_output.h"
#include "platform/content/content_library.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::TempDir;

namespace {

// At 30 fps, 3000 Hz gives 100 sample frames per frame: positions read as round numbers.
constexpr int kRate = 3000;

// Makes a mono clip, so one stored sample is one sample frame and the length in seconds is frames
// / frequency: 1000 at 3000 Hz lasts a third of a second, ten engine frames. Zero frames gives a
// clip that exists but holds no samples.
std::shared_ptr<AudioClip> MakeClip(const std::string& name, int frames, int frequency = kRate) {
  auto c = std::make_shared<AudioClip>();
  c->name = name;
  c->frequency = frequency;
  c->channels = 1;
  c->lengthSamples = frames;
  c->samples.assign(static_cast<size_t>(frames), 0.5f);
  return c;
}

// Base of all the source tests. The output is built on the engine before the test body runs, so it
// hears the first Play of a test.
class AudioSourceTest : public EngineTest {
 protected:
  AudioSourceTest() : output(std::make_unique<AudioOutput>(*engine)) {}
  ~AudioSourceTest() override { output.reset(); }

  // The default clip is built anew on every call, so two sources never share one by accident.
  // Passing nullptr leaves the source without a clip. The returned reference is to a component
  // owned by its object and must not be used once that object is destroyed.
  AudioSource& NewSource(const char* name = "Speaker",
                         std::shared_ptr<AudioClip> clip = MakeClip("SE/ok", 1000)) {
    auto& s = engine->Find(Create(name))->AddComponent<AudioSource>();
    s.SetClip(std::move(clip));
    return s;
  }
  double Now() const { return engine->GetTime().Seconds(); }
  const std::vector<SoundRecord>& Records() const { return output->Records(); }

  std::unique_ptr<AudioOutput> output;
};

// ---------------------------------------------------------------- the clock

struct ClockCase {
  const char* name;
  int length;
  bool loop;
  int frequency;
  int frames;  // after Play
  bool playing;
  // Expected position in sample frames; 0 once a clip that does not loop has ended.
  int position;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name on a failure instead
// of the raw bytes of the struct.
void PrintTo(const ClockCase& c, std::ostream* os) {
  *os << c.name;
}

class AudioSourceClock : public AudioSourceTest, public ::testing::WithParamInterface<ClockCase> {};

// One run per ClockCase. The position is expected to follow from the time since Play alone: four
// frames are 4/30 s, times 3000 Hz is 400.
TEST_P(AudioSourceClock, PositionIsTimeTimesFrequency) {
  const ClockCase& c = GetParam();
  AudioSource& s = NewSource("Speaker", MakeClip("SE/ok", c.length, c.frequency));
  s.SetLoop(c.loop);
  s.Play();
  Frames(c.frames);
  EXPECT_EQ(s.IsPlaying(), c.playing);
  EXPECT_EQ(s.TimeSamples(), c.position);
}

// The cases sit around the edges. 1050 samples last 10.5 frames, so frame 10 still reads 1000 and
// frame 11 finds the clip over, back at 0. Looping takes the remainder: 25 frames are 2500
// samples, 500 into a clip of 1000, and 100 samples into a clip of 30 leave 10. At 44100 Hz a
// frame is 1470 samples, so frame 29 reads 42630; plain truncation of the product in doubles could
// read one too few.
INSTANTIATE_TEST_SUITE_P(
    Cases, AudioSourceClock,
    ::testing::Values(ClockCase{"MidClip", 1000, false, kRate, 4, true, 400},
                      ClockCase{"FrameBeforeTheEnd", 1000, false, kRate, 9, true, 900},
                      ClockCase{"EndOnAFrame", 1000, false, kRate, 10, false, 0},
                      ClockCase{"EndBetweenFramesNotYet", 1050, false, kRate, 10, true, 1000},
                      ClockCase{"EndBetweenFrames", 1050, false, kRate, 11, false, 0},
                      ClockCase{"OneSample", 1, false, kRate, 1, false, 0},
                      ClockCase{"LoopWraps", 1000, true, kRate, 25, true, 500},
                      ClockCase{"LoopAtTheSeam", 1000, true, kRate, 10, true, 0},
                      ClockCase{"LoopShorterThanAFrame", 30, true, kRate, 1, true, 10},
                      // 11/30 s × 44.1 kHz is 16170 in exact arithmetic, 16169.999... in doubles.
                      ClockCase{"CdRateEleventhFrame", 44100, false, 44100, 11, true, 16170},
                      ClockCase{"CdRateFrameBeforeTheEnd", 44100, false, 44100, 29, true, 42630},
                      ClockCase{"CdRateEnd", 44100, false, 44100, 30, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A clip can end between two frames. 1050 samples at 3000 Hz last 0.35 s, later than frame 10
// (0.333 s) and earlier than frame 11 (0.367 s). The record keeps both facts: stopFrame is the
// frame that noticed the end, stopTime the moment the samples ran out.
TEST_F(AudioSourceTest, EndIsRecordedAtItsExactTimeInTheFrameItHappens) {
  AudioSource& s = NewSource("Speaker", MakeClip("SE/ok", 1050));
  s.Play();
  Frames(10);
  // Half a frame of sound is left here, so the record must still be open.
  ASSERT_TRUE(Records()[0].Sounding());
  Frames(1);
  const SoundRecord& r = Records()[0];
  EXPECT_EQ(r.end, SoundEnd::Ended);
  EXPECT_EQ(r.stopFrame, 11);
  EXPECT_DOUBLE_EQ(r.stopTime, 1050.0 / kRate);
  EXPECT_FALSE(s.IsPlaying());
}

// Readers updating before and after the source's object, and in the late phase, all see the
// position of the clock.
struct Reader : Component {
  // Set by the test after all three objects exist; OnUpdate and OnLateUpdate follow it without a
  // check, so no frame may run before that.
  Ref<AudioSource> source;
  std::vector<int> updates, lates;
  void OnUpdate() override { updates.push_back(source->TimeSamples()); }
  void OnLateUpdate() override { lates.push_back(source->TimeSamples()); }
};

// The objects are created in the order Before, Speaker, After. If a source moved its position in
// its own update, Before would read one frame behind After; equal lists show that the position
// comes from the shared clock. The first reading is 100, not 0, because time has already moved on
// when the first update after Play runs.
TEST_F(AudioSourceTest, EveryReaderInAFrameSeesTheSamePosition) {
  Reader& before = engine->Find(Create("Before"))->AddComponent<Reader>();
  AudioSource& s = NewSource();
  Reader& after = engine->Find(Create("After"))->AddComponent<Reader>();
  before.source = after.source = &s;
  s.Play();
  Frames(3);
  const std::vector<int> expected{100, 200, 300};
  EXPECT_EQ(before.updates, expected);
  EXPECT_EQ(before.lates, expected);
  EXPECT_EQ(after.updates, expected);
  EXPECT_EQ(after.lates, expected);
}

// ---------------------------------------------------------------- pause, resume, stop, restart

TEST_F(AudioSourceTest, PauseHoldsThePositionAndUnPauseGoesOnFromIt) {
  AudioSource& s = NewSource();
  s.Play();
  Frames(3);
  // Paused in frame 3 at 300 samples. The five frames that follow must not move the position,
  // which puts the resume in frame 8.
  s.Pause();
  Frames(5);
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_TRUE(s.IsPaused());
  EXPECT_EQ(s.TimeSamples(), 300);

  s.UnPause();
  EXPECT_TRUE(s.IsPlaying());
  // Two frames after the resume add 200 to the 300 held.
  Frames(2);
  EXPECT_EQ(s.TimeSamples(), 500);
  // 700 samples were left at the resume in frame 8: the clip ends in frame 15.
  Frames(4);
  EXPECT_TRUE(s.IsPlaying());
  Frames(1);
  EXPECT_FALSE(s.IsPlaying());

  // The pause closed the first record and the resume opened a second, which starts at sample 300.
  // Its end is reckoned from the resume: 8/30 s plus 700/3000 s is 0.5 s, the time of frame 15.
  ASSERT_EQ(Records().size(), 2u);
  EXPECT_EQ(Records()[0].end, SoundEnd::Paused);
  EXPECT_DOUBLE_EQ(Records()[0].stopTime, 3.0 / 30);
  EXPECT_EQ(Records()[1].startSample, 300);
  EXPECT_DOUBLE_EQ(Records()[1].startTime, 8.0 / 30);
  EXPECT_EQ(Records()[1].end, SoundEnd::Ended);
  EXPECT_DOUBLE_EQ(Records()[1].stopTime, 8.0 / 30 + 700.0 / kRate);
}

// Stop differs from Pause in that it forgets the position, so a later UnPause has nothing to go on
// from and must leave the source silent at 0.
TEST_F(AudioSourceTest, StopRewindsAndLeavesNothingToResume) {
  AudioSource& s = NewSource();
  s.Play();
  Frames(4);
  s.Stop();
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(s.TimeSamples(), 0);
  s.UnPause();
  Frames(2);
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(s.TimeSamples(), 0);

  // Stopping a paused source rewinds it too.
  s.Play();
  Frames(2);
  s.Pause();
  s.Stop();
  s.UnPause();
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(s.TimeSamples(), 0);

  // One record for each Play: neither UnPause after a stop nor Stop after a pause may add one or
  // rewrite how the earlier one ended.
  ASSERT_EQ(Records().size(), 2u);
  EXPECT_EQ(Records()[0].end, SoundEnd::Stopped);
  EXPECT_DOUBLE_EQ(Records()[0].stopTime, 4.0 / 30);
  EXPECT_EQ(Records()[1].end, SoundEnd::Paused);  // the stop came after the pause had ended it
}

// What is done to a source that is playing at sample 300, and what the next Play should then do.
struct PlayCase {
  const char* name;
  std::function<void(AudioSource&)> before;  // after 3 frames of playing
  int startSample;
  int records;  // including the new one
};
void PrintTo(const PlayCase& c, std::ostream* os) {
  *os << c.name;
}

class AudioSourcePlay : public AudioSourceTest, public ::testing::WithParamInterface<PlayCase> {};

// Play restarts rather than resumes. Only a seek made while stopped sets where it starts, and the
// record must start at the same sample as the source reports.
TEST_P(AudioSourcePlay, PlayStartsFromTheStartUnlessSeekedWhileStopped) {
  AudioSource& s = NewSource();
  s.Play();
  Frames(3);
  GetParam().before(s);
  s.Play();
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_EQ(s.TimeSamples(), GetParam().startSample);
  ASSERT_EQ(static_cast<int>(Records().size()), GetParam().records);
  EXPECT_EQ(Records().back().startSample, GetParam().startSample);
  // Whatever was done in between, the first sound must be closed by now; two open records for one
  // source would mean it sounds twice.
  EXPECT_NE(Records()[0].end, SoundEnd::Sounding);
}

// WhilePaused expects 0, not the 300 held by the pause. SeekedWhilePlaying expects three records:
// the first is cut off by the seek, the second runs from 250, and Play opens a third from 0, since
// a seek during playback is not kept for the next Play.
INSTANTIATE_TEST_SUITE_P(Cases, AudioSourcePlay,
                         ::testing::Values(PlayCase{"WhilePlaying", [](AudioSource&) {}, 0, 2},
                                           PlayCase{"WhilePaused", [](AudioSource& s) { s.Pause(); }, 0, 2},
                                           PlayCase{"AfterStop", [](AudioSource& s) { s.Stop(); }, 0, 2},
                                           PlayCase{"SeekedWhileStopped",
                                                    [](AudioSource& s) {
                                                      s.Stop();
                                                      s.SetTimeSamples(250);
                                                    },
                                                    250, 2},
                                           PlayCase{"SeekedWhilePlaying",
                                                    [](AudioSource& s) { s.SetTimeSamples(250); }, 0, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// A seek during playback replaces the sound at once: the open record closes as Replaced and a new
// one starts at the target. From 700, two frames lead to 900.
TEST_F(AudioSourceTest, SeekingWhilePlayingGoesOnFromThere) {
  AudioSource& s = NewSource();
  s.Play();
  Frames(2);
  s.SetTimeSamples(700);
  Frames(2);
  EXPECT_EQ(s.TimeSamples(), 900);
  s.SetTimeSamples(5000);  // clamped to the last sample frame
  // The last valid position of 1000 sample frames is 999, so a seek past the end still leaves one
  // sample to play.
  EXPECT_EQ(s.TimeSamples(), 999);
  ASSERT_EQ(Records().size(), 3u);
  EXPECT_EQ(Records()[0].end, SoundEnd::Replaced);
  EXPECT_EQ(Records()[1].startSample, 700);
  EXPECT_EQ(Records()[2].startSample, 999);
}

// After 25 frames the source is 500 samples into its third pass. Turning the loop off keeps that
// place and lets the remaining 500 samples play, which takes five frames: 900 after four, silent
// after the fifth.
TEST_F(AudioSourceTest, TurningLoopingOffLetsTheCurrentPassEnd) {
  AudioSource& s = NewSource();
  s.SetLoop(true);
  s.Play();
  Frames(25);  // two and a half passes
  s.SetLoop(false);
  Frames(4);
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_EQ(s.TimeSamples(), 900);
  Frames(1);
  EXPECT_FALSE(s.IsPlaying());
  // A record has one loop flag, so the change splits the sound in two. The second part ends at
  // 25/30 s + 500/3000 s, exactly 1 s.
  ASSERT_EQ(Records().size(), 2u);
  EXPECT_TRUE(Records()[0].loop);
  EXPECT_FALSE(Records()[1].loop);
  EXPECT_EQ(Records()[1].startSample, 500);
  EXPECT_DOUBLE_EQ(Records()[1].stopTime, 25.0 / 30 + 500.0 / kRate);
}

// ---------------------------------------------------------------- switching off, no sound

TEST_F(AudioSourceTest, SwitchingTheSourceOffStopsIt) {
  // One way to silence a playing source, with the reason and the timing its record should show.
  struct Way {
    const char* name;
    std::function<void(AudioSource&)> switchOff;
    SoundEnd end;
    bool atEndOfFrame;  // destruction waits for the end of the frame
  };
  const Way ways[] = {
      {"disable", [](AudioSource& s) { s.SetEnabled(false); }, SoundEnd::Disabled, false},
      {"deactivate", [](AudioSource& s) { s.GetObject().SetActive(false); }, SoundEnd::Disabled, false},
      {"destroy", [this](AudioSource& s) { engine->Destroy(s.GetObjectHandle()); }, SoundEnd::Disabled, true},
      {"another clip", [](AudioSource& s) { s.SetClip(MakeClip("SE/cancel", 1000)); }, SoundEnd::Replaced,
       false},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // All ways run on the same output and its records pile up, so each pass counts from where the
    // last one left off.
    const size_t before = Records().size();
    AudioSource& s = NewSource(way.name);
    s.Play();
    Frames(2);
    // Read before switching off, because it is the frame in which an immediate stop must be
    // recorded.
    const long long frame = engine->GetTime().FrameCount();
    way.switchOff(s);
    Frames(1);
    // Exactly one record for each way: the source given another clip must not start that clip by
    // itself.
    ASSERT_EQ(Records().size(), before + 1);
    EXPECT_EQ(Records().back().end, way.end);
    // Destroy only marks the object; it goes at the end of the frame run after the call, so its
    // stop is recorded one frame later. From then on s may refer to a destroyed component and is
    // not touched again.
    EXPECT_EQ(Records().back().stopFrame, way.atEndOfFrame ? frame + 1 : frame);
    EXPECT_TRUE(output->Sounding().empty());
  }
}

// No clip, a clip of zero samples and a disabled source all accept Play, stay silent and leave no
// record. For the disabled one the log must also name the object.
TEST_F(AudioSourceTest, NothingSoundsWithoutSamplesOrWhileSwitchedOff) {
  AudioSource& none = NewSource("None", nullptr);
  none.Play();
  AudioSource& empty = NewSource("Empty", MakeClip("SE/empty", 0));
  empty.Play();
  AudioSource& off = NewSource("Off");
  off.SetEnabled(false);
  off.Play();
  Frames(1);
  EXPECT_FALSE(none.IsPlaying());
  EXPECT_FALSE(empty.IsPlaying());
  EXPECT_FALSE(off.IsPlaying());
  EXPECT_TRUE(Records().empty());
  EXPECT_TRUE(log.Contains("cannot play the audio source on 'Off': it is not active and enabled"));
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysWhenEnabledAndIsOffByDefault) {
  ObjectHandle h = Create("Holder");
  // Inactive while the components are added and set up, so that the clip and the flag are in place
  // when SetActive(true) enables them. The two sources differ only in the flag, which makes quiet
  // the control for eager.
  h->SetActive(false);
  auto& quiet = h->AddComponent<AudioSource>();
  auto& eager = h->AddComponent<AudioSource>();
  EXPECT_FALSE(quiet.PlayOnAwake());
  quiet.SetClip(MakeClip("SE/ok", 1000));
  eager.SetClip(MakeClip("SE/ok", 1000));
  eager.SetPlayOnAwake(true);
  h->SetActive(true);
  EXPECT_FALSE(quiet.IsPlaying());
  EXPECT_TRUE(eager.IsPlaying());
}

// ---------------------------------------------------------------- what the output records

TEST_F(AudioSourceTest, OutputRecordsClipSourceTimesAndVolume) {
  // A parent object, so that the record's source can be checked as a full path, AudioManager/SE,
  // and not just a name.
  ObjectHandle pool = Create("AudioManager");
  AudioSource& se = engine->Find(Create("SE", pool))->AddComponent<AudioSource>();
  se.SetClip(MakeClip("SE/ok", 600));
  se.SetVolume(0.125f);
  // Starting in frame 2 keeps the expected start frame and time from being zero, which an unset
  // field could match.
  Frames(2);
  se.Play();
  AudioSource& music = NewSource("Music", MakeClip("SOUND/Title", 3000));
  music.SetLoop(true);
  music.SetVolume(0.125f);
  music.Play();
  Frames(3);
  // A fade: one change a frame; only the last value of a frame counts.
  for (float v : {0.1f, 0.05f}) {
    // Overwritten by the next line within the same frame, so 0.9 must not show up among the
    // recorded changes.
    music.SetVolume(0.9f);
    music.SetVolume(v);
    Frames(1);
  }
  music.SetVolume(7);  // clamped
  Frames(5);

  ASSERT_EQ(Records().size(), 2u);
  const SoundRecord& a = Records()[0];
  EXPECT_EQ(a.clip, "SE/ok");
  EXPECT_EQ(a.source, "AudioManager/SE");
  EXPECT_EQ(a.sourceHandle, se.Handle());
  EXPECT_EQ(a.startFrame, 2);
  EXPECT_DOUBLE_EQ(a.startTime, 2.0 / 30);
  EXPECT_EQ(a.end, SoundEnd::Ended);
  // 600 samples at 3000 Hz last 0.2 s from the start in frame 2. The volume was set before Play,
  // so it is the record's starting volume and not a change.
  EXPECT_DOUBLE_EQ(a.stopTime, 2.0 / 30 + 0.2);
  EXPECT_FLOAT_EQ(a.volume, 0.125f);
  EXPECT_TRUE(a.volumeChanges.empty());
  EXPECT_FALSE(a.samples) << "samples are kept only when asked";

  const SoundRecord& b = Records()[1];
  EXPECT_EQ(b.clip, "SOUND/Title");
  EXPECT_TRUE(b.loop);
  EXPECT_TRUE(b.Sounding());
  // One entry for each frame that changed the volume: 0.1 in frame 5, 0.05 in frame 6, and 7
  // clamped to 1 in frame 7.
  ASSERT_EQ(b.volumeChanges.size(), 3u);
  EXPECT_DOUBLE_EQ(b.volumeChanges[0].time, 5.0 / 30);
  EXPECT_FLOAT_EQ(b.volumeChanges[0].volume, 0.1f);
  EXPECT_FLOAT_EQ(b.volumeChanges[1].volume, 0.05f);
  EXPECT_FLOAT_EQ(b.volumeChanges[2].volume, 1.0f);
  // VolumeAt gives the starting volume until just before the first change, and a change counts
  // from its own time on.
  EXPECT_FLOAT_EQ(b.VolumeAt(5.0 / 30 - 1e-9), 0.125f);
  EXPECT_FLOAT_EQ(b.VolumeAt(6.0 / 30), 0.05f);
  ASSERT_EQ(output->Sounding().size(), 1u);
  // Compares addresses: Sounding() points at the entries of Records() and does not hold copies.
  EXPECT_EQ(output->Sounding()[0], &b);
}

// A second output must be refused by its constructor without displacing the current one.
TEST_F(AudioSourceTest, OneOutputAtATime) {
  EXPECT_THROW(AudioOutput second(*engine), std::logic_error);
  EXPECT_EQ(AudioOutput::Current(), output.get());
  output.reset();
  AudioSource& s = NewSource();
  s.Play();  // plays with nobody listening
  Frames(2);
  // The position comes from the clock and not from the output, so it moves on with none attached.
  EXPECT_EQ(s.TimeSamples(), 200);
}

TEST_F(AudioSourceTest, KeptSamplesAreCopiesThatNeverHoldAClipResident) {
  // Dropped before the new one is made: make_unique runs ahead of the assignment, and the
  // constructor throws while another output exists.
  output.reset();
  output = std::make_unique<AudioOutput>(*engine, AudioOutputOptions{.keepSamples = true});
  auto clip = MakeClip("SE/ok", 1000);
  // Expires as soon as the last owner lets go, so it shows whether a record still holds the clip.
  std::weak_ptr<AudioClip> watch = clip;
  AudioSource& s = NewSource("Speaker", clip);
  s.Play();
  s.Play();
  // After this and the reset below, neither the source nor the test owns the clip. The two records
  // made by the two Play calls are all that could keep it alive.
  s.SetClip(nullptr);
  clip.reset();
  EXPECT_TRUE(watch.expired());
  // Loaded again after a release: the same copy serves.
  s.SetClip(MakeClip("SE/ok", 1000));
  s.Play();
  ASSERT_EQ(Records().size(), 3u);
  ASSERT_TRUE(Records()[0].samples);
  // Pointer equality: the records share one copy, even the third, whose sound came from another
  // AudioClip object of the same name and length.
  EXPECT_EQ(Records()[0].samples, Records()[1].samples);
  EXPECT_EQ(Records()[0].samples, Records()[2].samples);
  EXPECT_EQ(Records()[0].samples->lengthSamples, 1000);
}

// ---------------------------------------------------------------- listener, scene files

TEST_F(AudioSourceTest, MoreThanOneActiveListenerIsWarnedAbout) {
  ObjectHandle first = Create("Camera");
  first->AddComponent<AudioListener>();
  // The count is static and so shared by the whole process; a listener left active by an earlier
  // test would upset it.
  EXPECT_EQ(AudioListener::ActiveCount(), 1);
  EXPECT_FALSE(log.Contains("audio listeners are active"));
  ObjectHandle second = Create("Other");
  second->AddComponent<AudioListener>();
  EXPECT_TRUE(log.Contains("2 audio listeners are active ('Other' is the latest)"));
  // Deactivating the object must take its listener out of the count, not only destroying it.
  second->SetActive(false);
  EXPECT_EQ(AudioListener::ActiveCount(), 1);
}

// Stands in for the real assets and knows a single sound. LoadAudio writes through error without
// checking it, so callers must pass a string.
class FakeAssets : public AssetSource {
 public:
  std::shared_ptr<Texture> LoadTexture(const std::string&, std::string* error) override { return nullptr; }
  std::shared_ptr<Sprite> LoadSprite(const std::string&, std::string* error) override { return nullptr; }
  std::shared_ptr<AudioClip> LoadAudio(const std::string& path, std::string* error) override {
    if (path == "SE/ok") return MakeClip(path, 1000);
    *error = "no audio '" + path + "'";
    return nullptr;
  }
  bool TemplateExists(const std::string&) const override { return false; }
};

TEST_F(AudioSourceTest, SceneFilesSetTheFields) {
  // Declared in order of need: the library is given the directory's path, the registry and the
  // assets, and so is destroyed before them.
  TempDir dir;
  ComponentRegistry registry;
  RegisterAudioComponents(registry);
  FakeAssets assets;
  ContentLibrary library(dir.Path(), registry, &assets);
  engine->SetSceneSource(&library);
  dir.Write("scenes/S.json", R"({"objects": [
    {"name": "Camera", "components": [{"type": "AudioListener"}]},
    {"name": "Music", "components": [{"type": "AudioSource", "clip": "SE/ok", "volume": 3, "loop": true,
                                      "playOnAwake": true, "spatialBlend": 0.5}]},
    {"name": "Voice", "components": [{"type": "AudioSource", "clip": null}]},
    {"name": "Broken", "components": [{"type": "AudioSource", "clip": "SE/missing"}]}]})");
  ASSERT_TRUE(engine->LoadScene("S"));

  auto* music = engine->FindByPath("Music")->GetComponent<AudioSource>();
  ASSERT_TRUE(music);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_EQ(music->Clip()->name, "SE/ok");
  // The file says 3; volumes from files are clamped to 1, as through SetVolume.
  EXPECT_FLOAT_EQ(music->Volume(), 1.0f);
  EXPECT_TRUE(music->Loop());
  EXPECT_FLOAT_EQ(music->SpatialBlend(), 0.5f);
  // A null clip is a valid way to say none, and fields left out keep their defaults.
  auto* voice = engine->FindByPath("Voice")->GetComponent<AudioSource>();
  EXPECT_FALSE(voice->Clip());
  EXPECT_FALSE(voice->PlayOnAwake());
  EXPECT_FLOAT_EQ(voice->Volume(), 1.0f);
  EXPECT_TRUE(engine->FindByPath("Camera")->GetComponent<AudioListener>());

  // Only the missing clip is reported, with the loader's message and the scene file, and it did
  // not keep the scene from loading.
  auto problems = library.TakeProblems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].ToString().find("no audio 'SE/missing'"), std::string::npos)
      << problems[0].ToString();
  EXPECT_NE(problems[0].ToString().find("S.json"), std::string::npos) << problems[0].ToString();
  // The fixture's output outlives the engine here; its destructor releases it afterwards.
  engine.reset();  // before the library the scene was built from
}

}  // namespace
