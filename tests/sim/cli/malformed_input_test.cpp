// Malformed input of every kind that once crashed, hung or passed unnoticed: each is refused with
// exit 2 and a message naming the file and the place.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/run_sim.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

int RunCli(std::vector<std::string> args) { return testing_support::RunSim(std::move(args)); }

// One row of the table: a script, files laid over the minimal content, extra flags and the text
// that stderr must contain. The name becomes the test's suffix, so it must be unique and made of
// letters, digits or underscores.
struct RunCase {
  const char* name;
  const char* script;                              // s.script
  std::vector<std::pair<const char*, const char*>> files;  // extra content files (path, text)
  std::vector<std::string> flags;                  // "FILE:name" stands for that content file's path
  const char* message;                             // in stderr
};

class MalformedRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(MalformedRun, ExitsTwoNamingTheFileAndPlace) {
  const RunCase& c = GetParam();
  testing_support::TempDir content, data;
  // A minimal title scene and living room come first, so that the fault under test is the one the
  // case brings with it.
  content.Write("scenes/Title.json", R"({"objects": [{"name": "Empty"}]})");
  content.Write("rooms/living_room.json", R"({"name": "r", "planes": [{"id": "floor", "kind": "floor",
      "height": 0, "rect": {"center": [0, 0], "size": [2, 2]}}]})");
  // Written after the defaults, so a case that names scenes/Title.json puts its broken text in
  // place of the good scene.
  for (auto& [path, text] : c.files) content.Write(path, text);
  std::string script = content.Write("s.script", c.script).string();
  // FOLDER is a marker, not script text: the content folder's own path is then passed where a
  // script file is expected.
  if (std::string(c.script) == "FOLDER") script = content.Path().string();
  std::vector<std::string> args = {"run", script, "--content", content.Path().string(), "--data",
                                   (data.Path() / "d").string(), "--quiet", "--fresh"};
  // Cases are built before the temporary folder exists, so they cannot hold its path.
  // "FILE:p.json" loses its five-character prefix here and becomes p.json inside this test's
  // content folder; other flags pass through as they are.
  for (const std::string& f : c.flags) args.push_back(f.starts_with("FILE:") ? (content.Path() / f.substr(5)).string() : f);
  // Capturing has to start before the run and is ended by GetCapturedStderr, which also hands
  // stderr back for the failure output below.
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunCli(args), 2);
  const std::string err = testing::internal::GetCapturedStderr();
  // A substring is enough, so a case may give just the start of a message, such as "s.script:1:
  // the duration".
  EXPECT_NE(err.find(c.message), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MalformedRun,
    ::testing::Values(
        RunCase{"WaitOfHugeSeconds", "wait 1s\nwait 99999999999s\n", {}, {}, "s.script:2: the duration \"99999999999s\" is too long"},
        RunCase{"WaitOfHugeMilliseconds", "wait 99999999999999ms\n", {}, {}, "s.script:1: the duration"},
        RunCase{"WaitOfHugeFrames", "wait 99999999f\n", {}, {}, "s.script:1: the duration \"99999999f\" is too long"},
        RunCase{"HoldOfHugeSeconds", "hold 10 10 100000s\n", {}, {}, "s.script:1: the duration"},
        RunCase{"WaitUntilHugeTimeout", "wait until scene AR timeout 1e12s\n", {}, {}, "s.script:1: the duration"},
        RunCase{"ScriptIsAFolder", "FOLDER", {}, {}, "is a folder, not a script"},
        RunCase{"ProfileNumberTooLarge", "wait 1f\n", {{"p.json", "{\"platform\": \"ios\",\n\"screen\": [1e400, 5]}"}},
                {"--profile", "FILE:p.json"}, "p.json:2: not valid JSON: number overflow parsing '1e400'"},
        RunCase{"RoomNumberTooLarge", "wait 1f\n", {{"r.json", "{\"name\": \"r\",\n \"planes\": [{\"height\": 1e400}]}"}},
                {"--room", "FILE:r.json"}, "r.json:2: invalid JSON: number overflow"},
        RunCase{"TitleSceneCutShort", "wait 1f\n", {{"scenes/Title.json", "{\"objects\": [\n{\"name\": \"Emp"}}, {},
                "Title.json:2: /: not valid JSON"},
        RunCase{"SceneNameNotText", "wait 2f\n", {{"scenes/Title.json", "{\"objects\": [\n {\"name\": 5}]}"}}, {"--strict"},
                "Title.json:2: /objects/0/name: expected a non-empty name"},
        RunCase{"TemplateNumberTooLarge", "wait 2f\n",
                {{"scenes/Title.json", "{\"objects\": [{\"name\": \"A\", \"template\": \"T\"}]}"},
                 {"templates/T.json", "{\"root\": {\"name\": \"T\",\n \"position\": [1e400, 0, 0]}}"}},
                {"--strict"}, "T.json:2: /: not valid JSON: number overflow"},
        RunCase{"FrameIntervalZero", "wait 1f\n", {}, {"--frame-interval", "0"}, "--frame-interval: expected a positive number"},
        RunCase{"FrameIntervalNaN", "wait 1f\n", {}, {"--frame-interval", "nan"}, "--frame-interval: expected a positive number"},
        RunCase{"FrameIntervalNegative", "wait 1f\n", {}, {"--frame-interval=-1"}, "--frame-interval: expected a positive number"},
        RunCase{"SeedNegative", "wait 1f\n", {}, {"--seed=-1"}, "--seed: expected a whole number"},
        RunCase{"SeedOverflows", "wait 1f\n", {}, {"--seed", "18446744073709551616"}, "--seed: expected a whole number"},
        RunCase{"GalleryUnknown", "wait 1f\n", {}, {"--gallery", "broken"}, "--gallery: \"broken\" is not a gallery state"},
        RunCase{"ProfileGalleryUnknown", "wait 1f\n", {{"p.json", "{\"platform\": \"ios\",\n\"gallery\": \"broken\"}"}},
                {"--profile", "FILE:p.json"}, "p.json:2: \"gallery\": \"broken\" is not a gallery state (writable, full)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A content error the app lives through is counted in the summary and exits 0 without --strict.
TEST(MalformedRunLenient, CountsContentErrorsInTheSummary) {
  testing_support::TempDir content, data;
  // The same bad scene as in the SceneNameNotText case, which adds --strict and so expects exit 2.
  content.Write("scenes/Title.json", "{\"objects\": [\n {\"name\": 5}]}");
  // An empty plane list adds no content error of its own, which keeps the expected count at 1.
  content.Write("rooms/living_room.json", R"({"name": "r", "planes": []})");
  const std::string script = content.Write("s.script", "wait 2f\n").string();
  // The summary is read from stdout, and it is expected there even though the run is given
  // --quiet.
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunCli({"run", script, "--content", content.Path().string(), "--data", (data.Path() / "d").string(), "--quiet"}), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("content errors 1"), std::string::npos) << out;
}

// A store that cannot use its file (a folder stands where it should be): the app runs on, and the
// trace says so from the first frame.
TEST(StartupMessages, AStoreKeptInMemoryIsInTheTrace) {
  testing_support::TempDir dir;
  const fs::path data = dir.Path() / "data";
  // This makes store.db itself a folder, along with data above it, so the store finds its path
  // taken before the app starts.
  fs::create_directories(data / "store.db");
  const std::string script = dir.Write("s.script", "wait until scene Title\nwait 1s\n").string();
  const std::string trace = (dir.Path() / "t.jsonl").string();
  EXPECT_EQ(RunCli({"run", script, "--data", data.string(), "--quiet", "--trace", trace}), 0);
  std::ifstream in(trace);
  std::string first;
  // Just the first line is read: the warning must come ahead of everything else in the trace, not
  // merely appear somewhere in it.
  std::getline(in, first);
  // The match is on raw text, so it relies on "frame" being followed directly by "kind", with no
  // spaces between them.
  EXPECT_NE(first.find("\"frame\":0,\"kind\":\"log\""), std::string::npos) << first;
  EXPECT_NE(first.find("changes are kept in memory only"), std::string::npos) << first;
}

// One row for the check command: a single shipped file gets new text, and the message must turn up
// on stdout. As above, the name serves as the test's suffix.
struct CheckCase {
  const char* name;
  const char* file;   // under a copy of the shipped content
  const char* text;   // its new text
  const char* message;
};

class MalformedContent : public ::testing::TestWithParam<CheckCase> {};

TEST_P(MalformedContent, CheckExitsTwoNamingTheFileAndPlace) {
  const CheckCase& c = GetParam();
  testing_support::TempDir dir;
  const fs::path content = dir.Path() / "content";
  // The whole content folder is copied so that the other files stay as shipped and the damage is
  // done to the copy, not to the folder that other tests read.
  fs::copy(VELKIN_TEST_CONTENT, content, fs::copy_options::recursive);
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before the check opens the file. Truncating leaves nothing of the shipped version behind.
  std::ofstream(content / c.file, std::ios::binary | std::ios::trunc) << c.text;
  // The check command reports its findings on stdout, whereas the refused runs above are looked
  // for on stderr.
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunCli({"check", "--content", content.string()}), 2);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(c.message), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MalformedContent,
    ::testing::Values(
        CheckCase{"BrokenSound", "SE/ok.wav", "RIFF\x10\0\0\0WAVE", "SE/ok.wav:0: /: audio decoding failed"},
        CheckCase{"CutOgg", "SOUND/Title.ogg", "OggS\0\x02", "SOUND/Title.ogg:0: /: audio decoding failed: the Ogg stream ends"},
        CheckCase{"EmptyStoryList", "STORY/leave.json", "{\"sheets\": [{\"name\": \"leave\",\n \"list\": []}]}",
                  "STORY/leave.json:2: /sheets/0/list: a sheet needs at least one row"},
        CheckCase{"StoryNumberTooLarge", "STORY/leave.json", "{\"sheets\": [\n 1e400]}",
                  "STORY/leave.json:2: /: not valid JSON: number overflow"},
        CheckCase{"VoiceOutsideItsFolder", "TIMELINE/Idle2.json",
                  "{\"duration\": 5, \"wrap\": \"none\", \"events\": [\n {\"time\": 1.5, \"component\": \"ElvarnVoiceManager\",\n"
                  "  \"operation\": \"PlayVoice\", \"argument\": \"../SE/ok\"}]}",
                  "TIMELINE/Idle2.json:2: /events/0: the voice \"../SE/ok\" is not a clip name inside VOICE/"},
        CheckCase{"TimelineNumberTooLarge", "TIMELINE/Idle2.json", "{\"duration\": 5,\n \"events\": [{\"time\": 1e400}]}",
                  "TIMELINE/Idle2.json"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
