/*
 * Drives the simulator's command line in-process through RunSim and checks its exit codes and
 * error text. Exit 0 means the script held, 1 that a command or expectation in it failed while
 * running, and 2 that the input was bad or the command could not start. The fixture writes a small
 * content folder, and each test puts its subcommand and script in front of the common flags.
 * Messages are read from captured stderr and matched as substrings, since the temporary folder's
 * path comes before the script name.
 */
#include "sim/cli/cli.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "sim/cli/run_flags.h"
#include "sim/script/script.h"
#include "support/run_sim.h"
#include "support/temp_dir.h"

namespace {

// A content folder with an empty title scene and a room: enough to start the app.
class CommandLine : public ::testing::Test {
 protected:
  // The room's only plane is a 2 x 2 floor; the scene is named Title because that is the one the
  // scripts expect to be in after start.
  CommandLine() {
    content.Write("scenes/Title.json", R"({"objects": [{"name": "Empty"}]})");
    content.Write("rooms/living_room.json", R"({"name": "r", "planes": [{"id": "floor", "kind": "floor",
      "height": 0, "rect": {"center": [0, 0], "size": [2, 2]}}]})");
  }
  // Log sinks are shared by the whole process, so those a run leaves behind are dropped before the
  // next test.
  ~CommandLine() override { engine::Log::ClearSinks(); }

  int Run(std::vector<std::string> args) { return testing_support::RunSim(std::move(args)); }
  // Gives the flags only. Callers insert the subcommand at the front and append further flags at
  // the end.
  std::vector<std::string> Common() {
    return {"--content", content.Path().string(), "--data", (data.Path() / "d").string(), "--quiet", "--fresh"};
  }
  // Writes to the same s.script on each call, so a second call within a test replaces the first
  // script; messages then start with that file name and the line.
  std::string Script(const std::string& text) { return content.Write("s.script", text).string(); }

  testing_support::TempDir content, data;
};

TEST_F(CommandLine, ScriptThatHoldsExitsZero) {
  auto args = Common();
  args.insert(args.begin(), {"run", Script("wait 1s\nexpect scene Title\nwait until scene Title\n")});
  EXPECT_EQ(Run(args), 0);
}

TEST_F(CommandLine, FailedExpectationExitsOne) {
  auto args = Common();
  args.insert(args.begin(), {"run", Script("wait 2f\nexpect scene AR\n")});
  testing::internal::CaptureStderr();
  EXPECT_EQ(Run(args), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  // The `expect` is the script's second line, hence the :2:.
  EXPECT_NE(err.find("s.script:2: expected scene AR; saw scene Title"), std::string::npos) << err;
}

// A failure in an included script names the include line and where the command is written.
TEST_F(CommandLine, FailureInAnIncludedScriptNamesBothPlaces) {
  content.Write("parts/start.script", "wait 2f\n\nexpect scene AR\n");
  auto args = Common();
  args.insert(args.begin(), {"run", Script("wait 1f\ninclude \"parts/start.script\"\n")});
  testing::internal::CaptureStderr();
  EXPECT_EQ(Run(args), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("s.script:2: " + (content.Path() / "parts/start.script").string() +
                     ":3: expected scene AR; saw scene Title"),
            std::string::npos)
      << err;
}

TEST_F(CommandLine, TimedOutWaitExitsOneWithWhatWasSeen) {
  auto args = Common();
  args.insert(args.begin(), {"run", Script("wait until state PLANE_SEARCH timeout 10f\n")});
  testing::internal::CaptureStderr();
  EXPECT_EQ(Run(args), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  // The 10-frame timeout is reported in seconds: 10 frames at 30 a second are 0.33 s. The content
  // has no state machine, so the wait can only time out.
  EXPECT_NE(err.find("s.script:1: waited 0.33 s for state PLANE_SEARCH; saw no state machine"), std::string::npos) << err;
}

// One faulty input and a part of the message it must cause. `extra` holds added flags, in which
// the word PROFILE stands for the path of the written p.json.
struct BadInput {
  const char* name;
  std::vector<std::string> extra;
  const char* profile;   // written to p.json when set
  const char* script;
  const char* message;
};

class CommandLineBadInput : public CommandLine, public ::testing::WithParamInterface<BadInput> {};

TEST_P(CommandLineBadInput, ExitsTwoNamingFileAndLine) {
  const BadInput& c = GetParam();
  auto args = Common();
  args.insert(args.begin(), {"run", Script(c.script)});
  // The profile file is written only when its placeholder turns up, so rows with a null `profile`
  // never reach the Write.
  for (auto& e : c.extra) args.push_back(e == "PROFILE" ? content.Write("p.json", c.profile).string() : e);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Run(args), 2);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(c.message), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineBadInput,
    ::testing::Values(
        BadInput{"ScriptUnknownCommand", {}, nullptr, "wait 1s\nfly away\n", "s.script:2: unknown command \"fly\""},
        BadInput{"ScriptBadDuration", {}, nullptr, "wait forever\n", "s.script:1: expected a duration"},
        BadInput{"ProfileBadJson", {"--profile", "PROFILE"}, "{\n\"platform\": \"ios\",\n}", "wait 1f\n",
                 "p.json:3: not valid JSON"},
        BadInput{"ProfileUnknownKey", {"--profile", "PROFILE"}, "{\"platform\": \"ios\",\n \"colour\": \"red\"}",
                 "wait 1f\n", "p.json:2: \"colour\": unknown key"},
        BadInput{"ProfileBadPlatform", {"--profile", "PROFILE"}, "{\"platform\": \"symbian\"}", "wait 1f\n",
                 "\"platform\": \"symbian\" is not a platform"},
        BadInput{"ProfileBadScreen", {"--profile", "PROFILE"}, "{\n\"screen\": [1080]}", "wait 1f\n",
                 "p.json:2: \"screen\": expected [width, height]"},
        BadInput{"FlagBadCamera", {"--camera", "maybe"}, nullptr, "wait 1f\n", "--camera: \"maybe\" is not a permission"},
        BadInput{"MissingRoom", {"--room", "/nonexistent/room.json"}, nullptr, "wait 1f\n", "/nonexistent/room.json"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Both runs share script, seed and content and differ only in the trace file's name, so anything
// in the trace taken from the wall clock or from that path would make them differ.
TEST_F(CommandLine, SameScriptAndSeedGiveTheSameTraceTwice) {
  const std::string script = Script("wait 5f\ntap 540 960\nhold 100 100 10f\nback\nwait 0.5s\n");
  auto traceOf = [&](const std::string& file) {
    auto args = Common();
    args.insert(args.begin(), {"run", script});
    args.insert(args.end(), {"--seed", "7", "--trace", file});
    EXPECT_EQ(Run(args), 0);
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  const std::string a = traceOf((data.Path() / "a.jsonl").string());
  const std::string b = traceOf((data.Path() / "b.jsonl").string());
  // Without this check two traces that were never written would compare equal as empty strings.
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
}

}  // namespace

namespace {

// A scene seen by a camera at the origin looking along +z: an object ahead of it, one behind, one far
// to the side and two of the same name under different parents.
class TapObjectCommand : public CommandLine, public ::testing::WithParamInterface<std::pair<const char*, const char*>> {
 protected:
  // The base constructor has already run and written the empty Title scene; this write replaces
  // it, so the app starts in the scene with the camera.
  TapObjectCommand() {
    content.Write("scenes/Title.json", R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"name": "Ahead", "position": [0, 0, 3]},
      {"name": "Behind", "position": [0, 0, -3]},
      {"name": "Aside", "position": [10, 0, 3]},
      {"name": "A", "children": [{"name": "Twin", "position": [0, 0, 3]}]},
      {"name": "B", "children": [{"name": "Twin", "position": [0, 0, 3]}]}]})");
  }
};

TEST_P(TapObjectCommand, FailsNamingTheLineAndWhy) {
  auto args = Common();
  args.insert(args.begin(), {"run", Script(std::string("wait 2f\ntap object \"") + GetParam().first + "\"\n")});
  testing::internal::CaptureStderr();
  EXPECT_EQ(Run(args), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(std::string("s.script:2: cannot tap: ") + GetParam().second), std::string::npos) << err;
}

// Aside lies at x = 10, z = 3, about 73 degrees off the view axis. Its expected text stops at the
// bracket so that the row does not depend on the exact coordinates. Twin matches under both A and
// B, and an ambiguous name is refused rather than resolved to the first match.
INSTANTIATE_TEST_SUITE_P(
    Cases, TapObjectCommand,
    ::testing::Values(std::pair{"Missing/Hand", "no active object at \"Missing/Hand\""},
                      std::pair{"Behind", "\"Behind\" is behind the camera"},
                      std::pair{"Aside", "\"Aside\" is off the screen: it shows at ("},
                      std::pair{"Twin", "2 active objects match \"Twin\""}));

// The path A/Twin settles which of the two twins is meant. This is a plain TEST_F on a
// parameterised fixture, so it must not call GetParam().
TEST_F(TapObjectCommand, TapsAnObjectInViewFoundBelowAnyParent) {
  auto args = Common();
  args.insert(args.begin(), {"run", Script("wait 2f\ntap object \"Ahead\"\ntap object \"A/Twin\"\n")});
  EXPECT_EQ(Run(args), 0);
}

// Without a desktop the preview says so and exits 2, rather than playing in a window nobody sees.
TEST_F(CommandLine, PlayWithoutADisplayExitsTwo) {
  // Copied into strings before unsetenv, because the pointer from getenv need not stay valid once
  // the environment changes.
  std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  auto args = Common();
  args.insert(args.begin(), "play");
  testing::internal::CaptureStderr();
  const int code = Run(args);
  const std::string err = testing::internal::GetCapturedStderr();
  // The environment belongs to the whole test process, so the variables are put back before the
  // checks, for the tests that follow.
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  if (!wayland.empty()) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
  EXPECT_EQ(code, 2);
  EXPECT_NE(err.find("velkin-sim play: no display for the window"), std::string::npos) << err;
}

// The options line that recordings and the monkey's failing scripts start with reads back as the
// same words, folders with spaces, quotes and backslashes included.
TEST(OptionsLine, ReadsBackAsTheSameWords) {
  sim::CommonFlags f;
  f.platform = "ios";
  f.content = "/tmp/my content";
  // Holds a space, quotes, a backslash, a semicolon and a hash, characters that could end a word
  // or start a comment if the line were not quoted properly; the tab in `model` tests another kind
  // of white space.
  f.room = "/tmp/my content/rooms/a \"b\" \\ c;#.json";
  f.model = "Pixel\t8";
  f.seed = "7";
  f.fresh = true;
  std::vector<sim::ScriptError> errors;
  const sim::Script s = sim::ParseScript(sim::OptionsLine(f) + "\nwait 1f\n", "x", errors);
  // The message reads errors[0] only when the assertion fails, and then the list has an entry.
  ASSERT_TRUE(errors.empty()) << errors[0].ToString();
  // The options are kept apart from the commands: the words equal those made straight from the
  // flags, and only the `wait` counts as a command.
  EXPECT_EQ(s.options, sim::AppOptionWords(f));
  EXPECT_EQ(s.commands.size(), 1u);
}

}  // namespace
