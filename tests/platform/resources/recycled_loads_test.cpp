// Timelines and sounds loaded again and again reuse the storage of those released before: each
// load must still give exactly what a first load of that file gives, whatever was read before it.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_decoder.h"
#include "platform/audio/wav_builder.h"
#include "platform/resources/resources.h"
#include "platform/timeline/timeline_asset.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Writes timeline and sound files into a temporary content folder, loads them through Resources
// and compares the outcome with a direct parse or decode of the same input. Describe and Texts
// turn timelines and problems into text, so one comparison covers all the listed fields. The tests
// reuse one resource name: they write the file, load it, check it and release it before the next
// case, so that a later load can meet storage left by an earlier one. Tables mix large, small and
// faulty input and run twice, so that the first case also follows the last.
std::string Describe(const engine::TimelineAsset& a) {
  std::ostringstream out;
  // The name has to come first, followed by one space: the timeline test cuts it off by length
  // before it compares.
  out << a.Name() << " " << a.File() << " " << a.Duration() << " " << engine::WrapModeName(a.Wrap()) << " model "
      << a.Model() << "\n";
  // Events are written in the order the asset holds them, so a wrong sort or a swapped tie changes
  // the text. An absent argument prints as none and an empty one as (), which keeps the two apart.
  for (const engine::EventClip& e : a.Events())
    out << "event " << e.pointer << " " << e.time << "+" << e.duration << " [" << e.target << "] " << e.component
        << "." << e.operation << " " << (e.argument ? "(" + *e.argument + ")" : "none") << "\n";
  for (const engine::ActivationTrack& t : a.Activations()) {
    out << "activation [" << t.target << "]";
    for (const engine::ActivationClip& c : t.clips) out << " " << c.pointer << " " << c.start << "-" << c.end;
    out << "\n";
  }
  // A clip without a duration prints as whole, so it cannot be mistaken for one with a duration of
  // 0.
  for (const engine::AnimationTrackClip& c : a.Animations())
    out << "animation " << c.pointer << " " << c.clip << " " << c.start << " "
        << (c.duration ? std::to_string(*c.duration) : "whole") << " x" << c.speed << (c.loop ? " loop" : "")
        << " in " << c.blendIn << " out " << c.blendOut << " [" << c.target << "]\n";
  return out.str();
}

// Uses the full text of each problem, so order, count and file name all have to match, and a
// failure prints readable strings.
std::vector<std::string> Texts(const std::vector<engine::ContentProblem>& problems) {
  std::vector<std::string> out;
  for (const auto& p : problems) out.push_back(p.ToString());
  return out;
}

// GoogleTest builds a new fixture for each test, so each starts with a folder and a Resources
// object of its own.
class RecycledLoads : public testing::Test {
 protected:
  // Prefixes the folder that resources_ has as its root and returns the full path, which the tests
  // need for expected file names and errors. Putting the same relative name again replaces the
  // earlier content.
  fs::path Put(std::string_view relative, std::string_view text) { return temp_.Write("content/" + std::string(relative), text); }
  fs::path Put(std::string_view relative, const std::vector<std::uint8_t>& bytes) {
    return temp_.Write("content/" + std::string(relative), bytes);
  }

  // Must stay above resources_: members are built in this order and resources_ takes its path from
  // here. Destruction runs the other way, so the folder outlives the resources.
  test::TempFolder temp_;
  engine::Resources resources_{temp_.Path() / "content"};
};

// The name labels failures; the text is both written to disk and parsed directly.
struct TimelineText {
  const char* name;
  const char* text;
};

// Biggest first, so that each later one is read into storage a bigger one left behind. The text
// reader takes the plain ones; the others (escapes, number arguments, faults) go through the
// document, and all must come out as the document reader reads them.
const TimelineText kTimelines[] = {
    {"every kind of clip", R"({
      "comment": {"why": ["nested", 1, true, null, {"deep": -2.5e3}]},
      "duration": 10, "wrap": "loop", "model": "MODEL/elvarn",
      "events": [
        {"time": 4, "component": "ElvarnVoiceManager", "operation": "PlayVoice", "argument": "a_rather_long_voice_name"},
        {"time": 1.5, "duration": 2, "target": "Body/Head", "component": "Ravo.manager.SorviaTimeLineManager", "operation": "HideChair"},
        {"time": 4, "component": "X", "operation": "Tie", "argument": true, "comment": "ties keep their order"},
        {"time": 0, "component": "X", "operation": "First", "argument": null},
        {"time": 9.999, "target": "/DissolveManager", "component": "X", "operation": "Last", "argument": false}
      ],
      "activations": [
        {"target": "Chair", "start": 0, "end": 2},
        {"target": "Table", "start": 1, "end": 3},
        {"target": "Chair", "start": 5, "end": 10}
      ],
      "animations": [
        {"clip": "Idle1", "start": 0.5, "duration": 4, "speed": 1.5, "loop": true, "blendIn": 0.3, "blendOut": 0.2, "target": "Elvarn"},
        {"clip": "Wave"}
      ]})"},
    {"keys in any order", R"({"events": [{"operation": "B", "component": "A", "time": 2}], "duration": 2, "wrap": "hold"})"},
    {"numbers as the document holds them", R"({"duration": 1E1, "events": [{"time": -0, "component": "A", "operation": "B"},
      {"time": 2.5e-1, "duration": 0.0, "component": "A", "operation": "C"}]})"},
    {"a number argument", R"({"duration": 2, "events": [{"time": 1, "component": "A", "operation": "B", "argument": 1.50}]})"},
    {"escapes", R"({"duration": 2, "events": [{"time": 1, "component": "A\u0042", "operation": "C\/D", "argument": "\"q\""}]})"},
    {"a key given twice", R"({"duration": 2, "duration": 3})"},
    {"an unknown key", R"({"duration": 2, "events": [{"time": 1, "component": "A", "operation": "B", "tme": 3}]})"},
    {"a clip after the end", R"({"duration": 2, "events": [{"time": 3, "component": "A", "operation": "B"},
      {"time": 1, "component": "A", "operation": "Kept"}]})"},
    {"a scene root alone", R"({"duration": 2, "events": [{"time": 1, "target": "/", "component": "A", "operation": "B"}]})"},
    {"no duration", R"({"events": []})"},
    {"not an object", R"([1, 2])"},
    {"a byte order mark", "\xEF\xBB\xBF{\"duration\": 1}"},
    {"the smallest", R"({"duration": 1})"},
};

TEST_F(RecycledLoads, ATimelineReadsAsTheDocumentReaderReadsItWhateverWasReadBefore) {
  // Gains an asset in one case and is emptied in the next, so an asset held here still owns its
  // storage while the following one loads. With 13 cases in a pass the turn shifts: the first case
  // is held in the first pass and let go in the second.
  std::vector<std::shared_ptr<const engine::TimelineAsset>> held;  // some held on, some let go
  for (int pass = 0; pass < 2; ++pass) {
    for (const TimelineText& c : kTimelines) {
      SCOPED_TRACE(c.name);
      const fs::path file = Put("TIMELINE/T.json", c.text);
      std::vector<engine::ContentProblem> expectedProblems, problems, again;
      // The reference result: a direct parse that does not go through resources_. It gets the file
      // path as its name, while the loaded asset is called TIMELINE/T.
      auto expected = engine::TimelineAsset::Parse(c.text, file.string(), expectedProblems);
      for (auto& p : expectedProblems) p.file = file.string();
      auto asset = resources_.TryLoadTimeline("TIMELINE/T", problems);
      // Stops here on a mismatch, because the code below dereferences asset whenever expected is
      // set.
      ASSERT_EQ(asset != nullptr, expected != nullptr);
      EXPECT_EQ(Texts(problems), Texts(expectedProblems));
      // A resident one loads again as an asset of its own, with its problems again.
      auto second = resources_.TryLoadTimeline("TIMELINE/T", again);
      EXPECT_EQ(Texts(again), Texts(expectedProblems));
      // Checked outside the if below, so it also holds for a case that gives no timeline. Damaged
      // JSON behaves differently, as the next test shows.
      EXPECT_TRUE(resources_.IsResident("TIMELINE/T"));
      if (expected) {
        // Removes the path and the space after it from the expected text and puts the resource
        // name in their place; all that follows must be equal.
        EXPECT_EQ(Describe(*asset), "TIMELINE/T " + Describe(*expected).substr(file.string().size() + 1));
        ASSERT_TRUE(second);
        EXPECT_NE(second, asset);
        EXPECT_EQ(Describe(*second), Describe(*asset));
      }
      // A null asset is pushed too and counts towards the size, so the alternation does not depend
      // on which cases load.
      if (held.size() % 2 == 0) held.push_back(asset);
      else held.clear();
      // Takes the name out of residence even if held still owns the asset, so the next case starts
      // from its own file.
      resources_.Release("TIMELINE/T");
      EXPECT_FALSE(resources_.IsResident("TIMELINE/T"));
    }
  }
}

TEST_F(RecycledLoads, ADamagedTimelineAfterAGoodOneIsNotLoadedNorResident) {
  std::vector<engine::ContentProblem> problems;
  // The largest timeline goes first and is released, so the damaged files are read after one with
  // many clips.
  Put("TIMELINE/T.json", kTimelines[0].text);
  ASSERT_TRUE(resources_.TryLoadTimeline("TIMELINE/T", problems));
  resources_.Release("TIMELINE/T");
  // An object cut off in the middle, a number beyond the range of a double (about 1.8e308), and a
  // byte that cannot begin JSON text.
  for (const char* damaged : {R"({"duration": 2, "events": [)", R"({"duration": 1e400})", "\xff"}) {
    SCOPED_TRACE(damaged);
    Put("TIMELINE/T.json", damaged);
    // Needed for the count below to cover this load alone.
    problems.clear();
    EXPECT_FALSE(resources_.TryLoadTimeline("TIMELINE/T", problems));
    ASSERT_EQ(problems.size(), 1u);
    // Word for word what loading the file as JSON says.
    EXPECT_EQ(problems[0].message, resources_.TryLoadJson("TIMELINE/T").error);
    EXPECT_EQ(problems[0].file, "TIMELINE/T");
    EXPECT_FALSE(resources_.IsResident("TIMELINE/T"));
  }
  problems.clear();
  Put("TIMELINE/T.json", R"({"duration": 1})");
  // The first good load after three failures. The file has no clips, so any event, activation or
  // animation found here would be left over from an earlier read.
  auto fixed = resources_.TryLoadTimeline("TIMELINE/T", problems);
  ASSERT_TRUE(fixed);
  EXPECT_TRUE(problems.empty());
  EXPECT_TRUE(fixed->Events().empty() && fixed->Activations().empty() && fixed->Animations().empty());
}

TEST_F(RecycledLoads, ASoundDecodesWholeAndAloneAfterAnyOther) {
  std::vector<std::int16_t> longSound(20000);
  // The values climb by 31 and wrap: sample 1057 is 32767 and sample 1058 is -32738, so the sound
  // covers both signs.
  for (size_t i = 0; i < longSound.size(); ++i) longSound[i] = static_cast<std::int16_t>(i * 31);
  struct Sound {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<std::uint8_t> good = test::MakeWav(1, 8000, {5, -5, 7});
  // A plain PCM WAV header takes 44 bytes, so 30 bytes end before any sample.
  std::vector<std::uint8_t> cut(good.begin(), good.begin() + 30);
  std::vector<std::uint8_t> noData = test::MakeWav(2, 8000, {});
  // The long sound goes first and the faulty ones stand between good ones, so a short sound is
  // read both after a longer one and after a failure.
  const Sound sounds[] = {
      {"long", test::MakeWav(1, 22050, longSound)},
      {"short stereo", test::MakeWav(2, 44100, {1, 2, 3, 4})},
      {"cut short", cut},
      {"no sample frames", noData},
      {"short", good},
  };
  for (int pass = 0; pass < 2; ++pass) {
    for (const Sound& s : sounds) {
      SCOPED_TRACE(s.name);
      const fs::path file = Put("VOICE/v.wav", s.bytes);
      std::string why;
      // Decodes the same bytes without resources_, for the expected clip or, on failure, the
      // reason that the load error must repeat after the quoted path.
      const std::optional<engine::AudioClip> expected = engine::DecodeAudio(s.bytes, &why);
      auto loaded = resources_.TryLoadAudio("VOICE/v");
      ASSERT_EQ(loaded.asset != nullptr, expected.has_value());
      if (!expected) {
        EXPECT_EQ(loaded.error, "'" + file.string() + "': " + why);
        EXPECT_FALSE(resources_.IsResident("VOICE/v"));
        // There is no asset to compare or release after a failed load.
        continue;
      }
      EXPECT_EQ(loaded.asset->name, "VOICE/v");
      EXPECT_EQ(loaded.asset->channels, expected->channels);
      EXPECT_EQ(loaded.asset->frequency, expected->frequency);
      EXPECT_EQ(loaded.asset->lengthSamples, expected->lengthSamples);
      // Compares length as well as content: the short sound must have exactly 3 samples, with no
      // tail from the 20000 of the long one.
      EXPECT_EQ(loaded.asset->samples, expected->samples);
      EXPECT_FALSE(loaded.asset->encoded);
      // Releases by asset, where the timeline tests release by name. The next sound is written
      // under the same name and has to be read from its own file.
      resources_.Release(loaded.asset);
    }
  }
}

}  // namespace
