// `velkin-sim check` on the shipped content with one thing broken: each break fails the check with a
// message naming the file, the line, the place and what is missing. The shipped content passes.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "support/run_sim.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Returns the exit code and hands the captured standard output back through `out`. The check's
// findings are read from stdout, unlike the script errors of the other commands.
int RunCheck(const fs::path& content, std::string* out) {
  testing::internal::CaptureStdout();
  const int code = testing_support::RunSim({"check", "--content", content.string()});
  *out = testing::internal::GetCapturedStdout();
  return code;
}

// Replaces the one occurrence of `from` in a content file; fails the test when there is none.
void Replace(const fs::path& file, const std::string& from, const std::string& to) {
  // Binary mode on reading and writing keeps the line endings as they are, so only the replaced
  // text differs from the shipped file.
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  const size_t at = text.find(from);
  // An ASSERT returns only from this helper: the test is marked as failed but runs on, with the
  // file unchanged.
  ASSERT_NE(at, std::string::npos) << file << " has no " << from;
  // Only the first match is replaced, so `from` has to be long enough to pick out the intended
  // place.
  text.replace(at, from.size(), to);
  // The temporary stream is closed at the end of the statement, so the whole text is on disk
  // before the check reads it.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// An event clip of the director's hooks on the dissolve manager, put first in Getup's list (line 6).
std::function<void(const fs::path&)> AddGetupEvent(std::string clip) {
  // The clip gets a line of its own and index 0, which is why its messages say Getup.json:6 and
  // /events/0. The comma after it relies on the list already having an entry. `clip` is captured
  // by value because the returned function outlives this call.
  return [clip](const fs::path& c) { Replace(c / "TIMELINE/Getup.json", "\"events\": [\n", "\"events\": [\n" + clip + ",\n"); };
}

// A TimelinePlayer with its own asset on the AR scene's dissolve manager object.
std::function<void(const fs::path&)> PlayerBesideTheDissolveManager(std::string asset) {
  // The replacement reuses the opening brace of the existing component: the new player takes it
  // and closes, then a fresh brace opens for DissolveManager, whose remaining keys follow
  // unchanged.
  return [asset](const fs::path& c) {
    Replace(c / "scenes/AR.json", "\"type\": \"DissolveManager\"",
            "\"type\": \"TimelinePlayer\", \"asset\": \"" + asset + "\" }, { \"type\": \"DissolveManager\"");
  };
}

// One edit to a copy of the content and what the check must then say.
struct Break {
  const char* name;
  std::function<void(const fs::path& content)> apply;
  std::string message;  // in the check's output, after the content folder's path
  // The exact count matters as well as the message: it shows that a break is not reported twice
  // and sets off no unrelated findings.
  int problems = 1;
};

void PrintTo(const Break& b, std::ostream* os) { *os << b.name; }

class ContentCheckOnBrokenCopy : public ::testing::TestWithParam<Break> {};

TEST_P(ContentCheckOnBrokenCopy, FailsNamingTheFilePlaceAndWhatIsMissing) {
  testing_support::TempDir dir;
  const fs::path content = dir.Path() / "content";
  // Each case breaks a copy of its own, so the shipped content stays intact and cases cannot
  // affect each other.
  fs::copy(VELKIN_TEST_CONTENT, content, fs::copy_options::recursive);
  GetParam().apply(content);
  std::string out;
  EXPECT_EQ(RunCheck(content, &out), 2);
  EXPECT_NE(out.find(content.string() + "/" + GetParam().message), std::string::npos) << out;
  // The colon and space before the number keep an expected 1 from matching inside 11.
  EXPECT_NE(out.find(fmt::format(": {} problem(s)", GetParam().problems)), std::string::npos) << out;
}

// The full object path, needed because the message quotes the whole target. The renamed-target row
// cuts the last letter and adds an n, turning Beam into Bean.
const std::string kBeam = "Charelvarn/Model/Elvarn/root/hips/spine/chest/shoulder.R/upper_arm.R/forearm.R/hand.R/Beam";

INSTANTIATE_TEST_SUITE_P(
    Table, ContentCheckOnBrokenCopy,
    ::testing::Values(
        Break{"TimelineTheAppLoadsDeleted", [](const fs::path& c) { fs::remove(c / "TIMELINE/Idle3.json"); },
              "TIMELINE/Idle3.json:0: /: missing: the app loads the timeline \"TIMELINE/Idle3\" by name"},
        Break{"TimelineAClipLoadsMisspelt",
              [](const fs::path& c) { Replace(c / "TIMELINE/Getup.json", "\"argument\": \"Idle\"", "\"argument\": \"Idel\""); },
              "TIMELINE/Getup.json:21: /events/2/argument: missing: PlayNextPlayableAssets loads the timeline "
              "\"TIMELINE/Idel\", which does not exist"},
        Break{"VoiceClipRenamed",
              [](const fs::path& c) { Replace(c / "TIMELINE/Magic.json", "\"magic_ikuyo\"", "\"magic_ikuy0\""); },
              "TIMELINE/Magic.json:6: /events/0: the voice \"magic_ikuy0\": resource 'VOICE/magic_ikuy0' not found"},
        Break{"ActivationTargetRenamed",
              [](const fs::path& c) { Replace(c / "TIMELINE/Magic.json", "hand.R/Beam\"", "hand.R/Bean\""); },
              "TIMELINE/Magic.json:26: /activations/0/target: \"" + kBeam.substr(0, kBeam.size() - 1) +
                  "n\" cannot be reached from where the timeline plays: there is no such object below "
                  "AR_World(Clone)/ElvarnCharacter (scenes AR, ARWorldTest, MarkerAR)"},
        Break{"RoomPictureImageMissing",
              [](const fs::path& c) {
                // Adds an image to a picture entry that ended after its rotation. The message
                // names both the path as written and the resource looked up, which has no .png.
                Replace(c / "rooms/marker_room.json", "\"rotation\": [0.0, 0.0, 0.0] }",
                        "\"rotation\": [0.0, 0.0, 0.0], \"image\": \"IMAGE/marker.png\" }");
              },
              "rooms/marker_room.json:18: /pictures/0/image: missing: the picture \"marker\" shows \"IMAGE/marker.png\": "
              "resource 'IMAGE/marker' not found"},
        Break{"SceneHookTargetMisspelt",
              AddGetupEvent(R"({ "time": 0, "target": "/DisolveManager", "component": "DissolveManager", "operation": "AllShow", "argument": true })"),
              "TIMELINE/Getup.json:6: /events/0/target: \"/DisolveManager\" cannot be reached from where the timeline "
              "plays: the scene has no active object \"DisolveManager\" (scenes AR, ARWorldTest, MarkerAR)"},
        Break{"SceneHookOnThePlayersOwnObject",
              AddGetupEvent(R"({ "time": 0, "component": "DissolveManager", "operation": "AllHide", "argument": false })"),
              "TIMELINE/Getup.json:6: /events/0/component: AllHide cannot be reached from where the timeline plays: "
              "AR_World(Clone)/ElvarnCharacter has no Ravo::manager::DissolveManager"},
        // A player of its own beside the dissolve manager, playing the director's leave timeline:
        // its four hooks and its gate effect are out of reach there.
        Break{"PlayersOwnAssetOutOfItsReach", PlayerBesideTheDissolveManager("TIMELINE/Leave"),
              "TIMELINE/Leave.json:30: /activations/0/target: \"Effects/Gate\" cannot be reached from where the "
              "timeline plays: there is no such object below DissolveManager (scene AR)",
              5},
        Break{"PlayersOwnAssetMissing", PlayerBesideTheDissolveManager("TIMELINE/Leav"),
              "scenes/AR.json:0: /: missing: the TimelinePlayer on DissolveManager plays \"TIMELINE/Leav\", which is "
              "not a timeline"},
        Break{"SceneHookOnAnotherManager",
              AddGetupEvent(R"({ "time": 0, "target": "/PinchManager", "component": "DissolveManager", "operation": "AllHide", "argument": false })"),
              "TIMELINE/Getup.json:6: /events/0/component: AllHide cannot be reached from where the timeline plays: "
              "PinchManager has no Ravo::manager::DissolveManager"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs on the shipped folder itself, as nothing is changed. The problem counts in the table above
// rest on this zero: a fault in the shipped content would add to them.
TEST(ContentCheck, ShippedContentPasses) {
  std::string out;
  EXPECT_EQ(RunCheck(VELKIN_TEST_CONTENT, &out), 0) << out;
  EXPECT_NE(out.find(": 0 problem(s)"), std::string::npos) << out;
}

// The counterpart of SceneHookTargetMisspelt: the same clip with the target spelt correctly
// passes, so that row fails because of the name and not because of the added event.
TEST(ContentCheck, SceneHookThatReachesTheDissolveManagerPasses) {
  testing_support::TempDir dir;
  const fs::path content = dir.Path() / "content";
  fs::copy(VELKIN_TEST_CONTENT, content, fs::copy_options::recursive);
  AddGetupEvent(R"({ "time": 0, "target": "/DissolveManager", "component": "DissolveManager", "operation": "AllShow", "argument": true })")(content);
  std::string out;
  EXPECT_EQ(RunCheck(content, &out), 0) << out;
}

}  // namespace
