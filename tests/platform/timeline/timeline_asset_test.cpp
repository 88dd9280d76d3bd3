/*
 * Checks how timeline JSON becomes a TimelineAsset and how mistakes in it are reported. Parse gets
 * a text and a file name, returns an asset or null, and appends ContentProblems that carry file,
 * line, JSON pointer and message. A mistake in the root or the duration leaves no asset, while a
 * bad clip or key is reported and the rest stays usable. The last tests go through
 * LoadTimelineAsset and a resource folder, where the file name and line must still come out right.
 */
#include "platform/timeline/timeline_asset.h"

#include <gtest/gtest.h>

#include "platform/resources/resources.h"
#include "platform/timeline/timeline_loader.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

using namespace engine;

namespace {

// Events are written at times 3, 1, 3, 2 and must come out as 1, 2, 3, 3. The two at time 3 keep
// the order of the file, "PlayVoice" before "Tie". The unsorted order and the "comment" key must
// both pass without a problem.
constexpr const char* kWhole = R"({
  "duration": 4,
  "wrap": "loop",
  "comment": "clips out of order on purpose",
  "events": [
    { "time": 3, "component": "Voice", "operation": "PlayVoice", "argument": "late" },
    { "time": 1, "duration": 0.5, "target": "Body/Head", "component": "Voice", "operation": "First" },
    { "time": 3, "component": "Ns::Voice", "operation": "Tie", "argument": true },
    { "time": 2, "component": "Voice", "operation": "Scale", "argument": 0.25 }
  ],
  "activations": [
    { "target": "Fx/Snow", "start": 0, "end": 1 },
    { "target": "Fx/Beam", "start": 1, "end": 2 },
    { "target": "Fx/Snow", "start": 3, "end": 4 }
  ]
})";

TEST(TimelineAsset, ReadsEveryPartWithEventsInTimeOrderAndTiesInFileOrder) {
  std::vector<ContentProblem> problems;
  auto asset = TimelineAsset::Parse(kWhole, "Whole.json", problems);
  ASSERT_TRUE(asset);
  EXPECT_TRUE(problems.empty()) << problems.front().ToString();
  EXPECT_DOUBLE_EQ(asset->Duration(), 4);
  EXPECT_EQ(asset->Wrap(), WrapMode::Loop);

  const auto& e = asset->Events();
  // Sorting moves the events but not their pointers: the first one in time is still "/events/1",
  // its place in the file, so that later messages lead to the right entry.
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].operation, "First");
  EXPECT_EQ(e[0].target, "Body/Head");
  EXPECT_DOUBLE_EQ(e[0].duration, 0.5);
  // A missing argument stays an empty optional, which is different from an empty text.
  EXPECT_FALSE(e[0].argument);
  EXPECT_EQ(e[0].pointer, "/events/1");
  EXPECT_EQ(e[1].operation, "Scale");
  EXPECT_EQ(e[1].argument, "0.25");  // numbers and booleans arrive as text
  EXPECT_EQ(e[2].operation, "PlayVoice");
  // A target left out reads as the empty string.
  EXPECT_EQ(e[2].target, "");
  EXPECT_EQ(e[3].operation, "Tie");
  EXPECT_EQ(e[3].argument, "true");

  const auto& a = asset->Activations();
  // Three activation clips give two entries, because clips are grouped by target in order of first
  // appearance. Fx/Snow owns the clips at 0 and 3, and the second of them keeps its file position,
  // "/activations/2".
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].target, "Fx/Snow");
  ASSERT_EQ(a[0].clips.size(), 2u);
  EXPECT_DOUBLE_EQ(a[0].clips[1].start, 3);
  EXPECT_EQ(a[0].clips[1].pointer, "/activations/2");
  EXPECT_EQ(a[1].target, "Fx/Beam");
}

TEST(TimelineAsset, DefaultsToWrapNoneWithoutClips) {
  std::vector<ContentProblem> problems;
  // Duration is the one key given here, so this also fixes which parts are optional.
  auto asset = TimelineAsset::Parse(R"({"duration": 0.5})", "Empty.json", problems);
  ASSERT_TRUE(asset);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(asset->Wrap(), WrapMode::None);
  EXPECT_TRUE(asset->Events().empty());
  EXPECT_TRUE(asset->Activations().empty());
}

// One faulty text and the single problem it must produce. The texts hold one mistake each, so a
// second report means that one error has set off another.
struct BadCase {
  const char* name;
  const char* text;
  bool usable;  // the asset still comes out, without the bad part
  // The empty pointer is the document root. A missing key is reported at the object that lacks it,
  // for example "/events/0"; a bad value or unknown key is reported at its own place, for example
  // "/events/0/time".
  const char* pointer;
  int line;
  // Just a part of the message, so the wording around it may change.
  const char* message;
};
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

class BadTimeline : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadTimeline, IsReportedWithFileLineAndPointer) {
  const BadCase& c = GetParam();
  std::vector<ContentProblem> problems;
  auto asset = TimelineAsset::Parse(c.text, "content/TIMELINE/Bad.json", problems);
  // Whether an asset comes out is checked apart from the problems, since a usable asset can still
  // have one. The cast is needed because a shared_ptr converts to bool only explicitly.
  EXPECT_EQ(static_cast<bool>(asset), c.usable);
  ASSERT_EQ(problems.size(), 1u) << problems.back().ToString();
  const ContentProblem& p = problems.front();
  EXPECT_EQ(p.file, "content/TIMELINE/Bad.json");
  EXPECT_EQ(p.pointer, c.pointer);
  EXPECT_EQ(p.line, c.line);
  EXPECT_NE(p.message.find(c.message), std::string::npos) << p.message;
}

// The first five cases break the root or its duration, and no asset comes out. From UnknownWrap
// on, the duration is valid and the asset survives. ClipEndsAfterTheEnd has a legal start and a
// legal length, but 0.5 + 0.75 = 1.25 lies past the duration of 1, so the problem is placed on the
// clip's duration. The final three concern scene paths: a leading slash is accepted for event
// targets, but not for activations and animations, and "//Fx" is not a path at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadTimeline,
    ::testing::Values(
        BadCase{"NotJson", "{\n \"duration\": 1,\n \"events\": [,]\n}", false, "", 3, "not valid JSON"},
        BadCase{"NotAnObject", "[1, 2]", false, "", 1, "must be an object"},
        BadCase{"NoDuration", "{\n \"wrap\": \"hold\"\n}", false, "", 1, "missing \"duration\""},
        BadCase{"ZeroDuration", "{\n \"duration\": 0\n}", false, "/duration", 2, "more than 0"},
        BadCase{"DurationAsText", "{\n \"duration\": \"2s\"\n}", false, "/duration", 2, "must be a number"},
        BadCase{"UnknownWrap", "{\"duration\": 1,\n \"wrap\": \"bounce\"}", true, "/wrap", 2,
                "none, hold or loop"},
        BadCase{"UnknownRootKey", "{\"duration\": 1,\n \"event\": []}", true, "/event", 2,
                "unknown key \"event\""},
        BadCase{"EventsNotAList", "{\"duration\": 1,\n \"events\": {}}", true, "/events", 2,
                "must be a list"},
        BadCase{"EventNotAnObject", "{\"duration\": 1, \"events\": [\n 3]}", true, "/events/0", 2,
                "must be an object"},
        BadCase{"EventWithoutTime",
                "{\"duration\": 1, \"events\": [\n {\"component\": \"A\", \"operation\": \"B\"}]}", true,
                "/events/0", 2, "missing \"time\""},
        BadCase{"EventWithoutOperation",
                "{\"duration\": 1, \"events\": [\n {\"time\": 0, \"component\": \"A\"}]}", true, "/events/0",
                2, "missing \"operation\""},
        BadCase{"EventWithEmptyComponent",
                "{\"duration\": 1, \"events\": [{\"time\": 0,\n \"component\": \"\", \"operation\": \"B\"}]}",
                true, "/events/0/component", 2, "must name a component type"},
        BadCase{
            "NegativeTime",
            "{\"duration\": 1, \"events\": [{\"component\": \"A\", \"operation\": \"B\",\n \"time\": -1}]}",
            true, "/events/0/time", 2, "must not be negative"},
        BadCase{
            "TimeAfterTheEnd",
            "{\"duration\": 1, \"events\": [{\"component\": \"A\", \"operation\": \"B\",\n \"time\": 1.5}]}",
            true, "/events/0/time", 2, "after the end"},
        BadCase{
            "ClipEndsAfterTheEnd",
            "{\"duration\": 1, \"events\": [{\"component\": \"A\", \"operation\": \"B\", \"time\": 0.5,\n "
            "\"duration\": 0.75}]}",
            true, "/events/0/duration", 2, "the clip's end (1.25 s)"},
        BadCase{"ArgumentIsAList",
                "{\"duration\": 1, \"events\": [{\"component\": \"A\", \"operation\": \"B\", \"time\": 0,\n "
                "\"argument\": [1]}]}",
                true, "/events/0/argument", 2, "must be a text, a number or a boolean"},
        BadCase{"MisspeltEventKey",
                "{\"duration\": 1, \"events\": [{\"component\": \"A\", \"operation\": \"B\", \"time\": 0,\n "
                "\"arg\": \"x\"}]}",
                true, "/events/0/arg", 2, "unknown key \"arg\""},
        BadCase{"ActivationEndsBeforeItStarts",
                "{\"duration\": 2, \"activations\": [{\"target\": \"Fx\", \"start\": 1,\n \"end\": 0.5}]}",
                true, "/activations/0/end", 2, "before \"start\""},
        BadCase{"ActivationAfterTheEnd",
                "{\"duration\": 2, \"activations\": [{\"target\": \"Fx\", \"start\": 1,\n \"end\": 3}]}",
                true, "/activations/0/end", 2, "after the end"},
        BadCase{"ActivationWithoutTarget",
                "{\"duration\": 2, \"activations\": [\n{\"start\": 1, \"end\": 2}]}", true, "/activations/0",
                2, "missing \"target\""},
        BadCase{"ScenePathWithoutAName",
                "{\"duration\": 1, \"events\": [{\"component\": \"A\", \"operation\": \"B\", \"time\": 0,\n "
                "\"target\": \"//Fx\"}]}",
                true, "/events/0/target", 2, "not a scene path"},
        BadCase{"ActivationOfASceneObject",
                "{\"duration\": 2, \"activations\": [{\"start\": 1, \"end\": 2,\n \"target\": \"/Fx\"}]}", true,
                "/activations/0/target", 2, "activation clips target an object below the player"},
        BadCase{"AnimationOfASceneObject",
                "{\"duration\": 2, \"animations\": [{\"clip\": \"Magic\",\n \"target\": \"/Fx\"}]}", true,
                "/animations/0/target", 2, "animation clips target an object below the player"}),
    [](const auto& info) { return std::string(info.param.name); });

// The faulty clip stands between two good ones, so this catches a parser that stops at the first
// error. Time 9 is past the duration of 2; the pointer names index 1 of the file, while the
// surviving events close up to indexes 0 and 1.
TEST(TimelineAsset, BadClipsAreLeftOutAndTheRestKept) {
  std::vector<ContentProblem> problems;
  auto asset = TimelineAsset::Parse(R"({"duration": 2, "events": [
      {"time": 0.5, "component": "A", "operation": "Kept"},
      {"time": 9, "component": "A", "operation": "TooLate"},
      {"time": 1, "component": "A", "operation": "AlsoKept"}]})",
                                    "Mixed.json", problems);
  ASSERT_TRUE(asset);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].pointer, "/events/1/time");
  ASSERT_EQ(asset->Events().size(), 2u);
  EXPECT_EQ(asset->Events()[0].operation, "Kept");
  EXPECT_EQ(asset->Events()[1].operation, "AlsoKept");
}

// Through the resource cache the text is gone; problems still find their line in the file.
TEST(TimelineAsset, LoadedByResourcePathNamesTheFileAndLine) {
  testing_support::TempDir dir;
  dir.Write("TIMELINE/Magic.json",
            "{\n  \"duration\": 3,\n  \"events\": [\n    {\"time\": 1,\n     \"component\": \"A\"}\n  ]\n}");
  Resources resources(dir.Path());
  std::vector<ContentProblem> problems;
  // The path is relative to the resource folder and has no extension. It becomes the asset's name,
  // while problems carry the full path of the file on disk.
  auto asset = LoadTimelineAsset(resources, "TIMELINE/Magic", problems);
  // The asset is still returned although its single event is faulty, as with Parse.
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->Name(), "TIMELINE/Magic");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].file, (dir.Path() / "TIMELINE/Magic.json").string());
  EXPECT_EQ(problems[0].pointer, "/events/0");
  EXPECT_EQ(problems[0].line, 4);
  EXPECT_NE(problems[0].message.find("missing \"operation\""), std::string::npos);
}

TEST(TimelineAsset, MissingResourceIsLoggedWithItsPath) {
  testing_support::TempDir dir;
  // Has to exist before the load, since it can only see lines logged during its own life.
  testing_support::LogCapture log;
  Resources resources(dir.Path());
  // This call passes no problem list, so the log is where the failure must appear, together with
  // the path that was asked for.
  EXPECT_FALSE(LoadTimelineAsset(resources, "TIMELINE/Nope"));
  EXPECT_TRUE(log.Contains("TIMELINE/Nope"));
}

}  // namespace
