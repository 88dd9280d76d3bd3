/*
 * Checks how script text becomes commands and how faults in it are reported. Text goes straight to
 * ParseScript, while scripts that include others are written to a temporary folder and read with
 * LoadScript, since an include is resolved from the including file's folder. Both collect problems
 * in a list of errors carrying file, line and message, which the tests check before they index
 * into the commands. FormatCommand closes the circle by writing commands back as text that must
 * parse again. Most cases are rows of a table, so a new word or fault usually needs only a new
 * row.
 */
#include "sim/script/script.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

using namespace sim;

namespace {

TEST(ScriptParser, ReadsEveryCommand) {
  const char* text = R"(# a comment
wait 1.5s
wait 30f
wait 250ms
wait until state VELKIN_SUMMON timeout 20s   # trailing comment
wait until no popup
expect popup "写真アクセス許可"
expect no hint NOTPLANEDETECTED
expect store firstplay_comp = 1
tap 540 960
tap center
tap "Canvas/Title Image"
tap object "AR_World(Clone)/ElvarnCharacter/Charelvarn/Hand"
down 1 100 200
move 1 110 210
up 1
hold 540 960 2s
pinch 540 960 200 400 1s
back
pause
resume
camera 0 1.4 -1.5 look 0 0 0
walk 0 1.4 -0.3 3s look 0 0.5 0
tracking lost
tracking regained
picture stopped 0
picture tracked 0
frame "after placing"
down 0 "HUD/Setting Button"
)";
  std::vector<ScriptError> errors;
  Script s = ParseScript(text, "demo", errors);
  // Each parse error is shown as its own failure before the count is asserted, so a wrong count
  // comes with its cause.
  for (auto& e : errors) ADD_FAILURE() << e.ToString();
  ASSERT_EQ(s.commands.size(), 28u);
  EXPECT_DOUBLE_EQ(s.commands[0].duration.seconds, 1.5);
  // Frames and seconds are separate fields: "30f" stays a frame count, while "250ms" is converted
  // to 0.25 seconds.
  EXPECT_EQ(s.commands[1].duration.frames, 30);
  EXPECT_DOUBLE_EQ(s.commands[2].duration.seconds, 0.25);
  EXPECT_EQ(s.commands[3].kind, CommandKind::WaitUntil);
  EXPECT_EQ(s.commands[3].condition.text, "VELKIN_SUMMON");
  // A condition's timeout is kept in the same duration field as a plain wait's length. The comment
  // after it on the line must not be read as further words.
  EXPECT_DOUBLE_EQ(s.commands[3].duration.seconds, 20);
  EXPECT_TRUE(s.commands[4].condition.negated);
  // A popup without a title has its own kind, and "no" only sets the negated flag.
  EXPECT_EQ(s.commands[4].condition.kind, ConditionKind::AnyPopup);
  EXPECT_EQ(s.commands[5].condition.text, "写真アクセス許可");
  // The equals sign is optional, as "expect store k 3" further down shows. The fallback of -1
  // makes a missing number fail the comparison.
  EXPECT_EQ(s.commands[7].condition.number.value_or(-1), 1);
  EXPECT_EQ(s.commands[10].text, "Canvas/Title Image");
  EXPECT_EQ(s.commands[11].kind, CommandKind::TapSceneObject);
  EXPECT_EQ(s.commands[11].text, "AR_World(Clone)/ElvarnCharacter/Charelvarn/Hand");
  // The first two numbers of a pinch are its centre, so the starting distance is the third, 200.
  EXPECT_EQ(s.commands[16].from, 200);
  EXPECT_TRUE(s.commands[20].look.has_value());
  EXPECT_EQ(s.commands[21].kind, CommandKind::Walk);
  EXPECT_EQ(s.commands[26].text, "after placing");
  EXPECT_EQ(s.commands[26].line, 28);
  EXPECT_EQ(s.commands[27].kind, CommandKind::Down);
  EXPECT_EQ(s.commands[27].text, "HUD/Setting Button");
  EXPECT_EQ(FormatCommand(s.commands[27]), "down 0 \"HUD/Setting Button\"");
}

// A recorded session: its options line, and commands of one frame joined by ';' that read back
// as the same commands when written out again.
TEST(ScriptParser, ReadsOptionsAndGroupsAndWritesThemBack) {
  std::vector<ScriptError> errors;
  Script s = ParseScript("options --platform ios --seed 7 --fresh\nwait 12f\n"
                         "move 0 512.25 900.5; move 1 700 900.125\ncamera 0.1 1.4 -1.6 look 0 0 0\n"
                         "frame \"a \\\"b\\\"\"\n",
                         "rec", errors);
  // The message after the assertion is evaluated only on failure, so errors[0] is not touched when
  // the list is empty.
  ASSERT_TRUE(errors.empty()) << errors[0].ToString();
  EXPECT_EQ(s.options, (std::vector<std::string>{"--platform", "ios", "--seed", "7", "--fresh"}));
  // Five lines give four commands: the options line is kept apart, and the two joined moves count
  // as one group.
  ASSERT_EQ(s.commands.size(), 4u);
  ASSERT_EQ(s.commands[1].kind, CommandKind::Group);
  ASSERT_EQ(s.commands[1].group.size(), 2u);
  EXPECT_EQ(s.commands[1].group[1].finger, 1);
  EXPECT_FLOAT_EQ(s.commands[1].group[1].point.y, 900.125f);
  for (const Command& c : s.commands) {
    std::vector<ScriptError> again;
    Script back = ParseScript(FormatCommand(c), "back", again);
    ASSERT_TRUE(again.empty()) << FormatCommand(c);
    // Commands are compared through their written form: text, parsed and written again, must come
    // out unchanged. An empty parse makes at(0) throw, which fails the test.
    EXPECT_EQ(FormatCommand(back.commands.at(0)), FormatCommand(c));
  }
  EXPECT_EQ(FormatCommand(s.commands[1]), "move 0 512.25 900.5; move 1 700 900.125");
  // The frame's name contains quotes, so the writer has to put the backslashes back or the line
  // would end its text early.
  EXPECT_EQ(FormatCommand(s.commands[3]), "frame \"a \\\"b\\\"\"");
}

// Every condition word, with what it reads after it.
TEST(ScriptParser, ReadsEveryCondition) {
  struct Row {
    const char* line;
    ConditionKind kind;
    const char* text;
    // Left empty where the condition takes no number; an empty optional differs from any value, so
    // a number read by mistake fails the row.
    std::optional<double> number, upper;
  };
  // Words that may stand alone appear both ways. In "wait until popup timeout 2s" the word
  // "timeout" must not be taken for the popup's title.
  const Row rows[] = {
      {"expect scene Title", ConditionKind::Scene, "Title", {}, {}},
      {"expect state VELKIN_SUMMON", ConditionKind::State, "VELKIN_SUMMON", {}, {}},
      {"expect hint NOTPLANEDETECTED", ConditionKind::Hint, "NOTPLANEDETECTED", {}, {}},
      {"expect popup \"タイトル\"", ConditionKind::Popup, "タイトル", {}, {}},
      {"expect popup", ConditionKind::AnyPopup, "", {}, {}},
      {"wait until popup timeout 2s", ConditionKind::AnyPopup, "", {}, {}},
      {"expect sound SE/ok", ConditionKind::Sound, "SE/ok", {}, {}},
      {"expect timeline Idle", ConditionKind::Timeline, "Idle", {}, {}},
      {"expect log \"a line\"", ConditionKind::Log, "a line", {}, {}},
      {"expect store k", ConditionKind::Store, "k", {}, {}},
      {"expect store k 3", ConditionKind::Store, "k", 3.0, {}},
      {"expect active \"A/B\"", ConditionKind::Active, "A/B", {}, {}},
      {"expect scale \"A/B\" 0.5 2", ConditionKind::Scale, "A/B", 0.5, 2.0},
      {"expect height \"A/B\" 0 1.5", ConditionKind::Height, "A/B", 0.0, 1.5},
      {"expect ar \"tracking recovered\"", ConditionKind::Ar, "tracking recovered", {}, {}},
      {"expect quit", ConditionKind::Quit, "", {}, {}},
      {"expect photo", ConditionKind::Photo, "", {}, {}},
      {"expect url", ConditionKind::Url, "", {}, {}},
      {"wait until url \"mailto:\" timeout 1s", ConditionKind::Url, "mailto:", {}, {}},
  };
  for (const Row& row : rows) {
    std::vector<ScriptError> errors;
    Script s = ParseScript(row.line, "x", errors);
    ASSERT_TRUE(errors.empty()) << row.line << ": " << errors[0].ToString();
    const Condition& c = s.commands.at(0).condition;
    EXPECT_EQ(c.kind, row.kind) << row.line;
    EXPECT_EQ(c.text, row.text) << row.line;
    EXPECT_EQ(c.number, row.number) << row.line;
    EXPECT_EQ(c.upper, row.upper) << row.line;
  }
  // Both bad lines must be reported, in order, so parsing has to go on after the first. The height
  // line gives the lowest value, 0, but no highest.
  std::vector<ScriptError> errors;
  ParseScript("expect height \"A/B\" 0\nexpect scene", "x", errors);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].message.find("expected the highest height"), std::string::npos) << errors[0].ToString();
  EXPECT_NE(errors[1].message.find("expected a scene name"), std::string::npos) << errors[1].ToString();
}

// An included script's commands stand where the include line is, numbered as it, each knowing
// where it is written; includes nest, relative to the including file's folder.
TEST(ScriptFile, IncludesAnotherScriptsCommands) {
  testing_support::TempDir dir;
  dir.Write("parts/inner", "wait 3f\n");
  // "inner" lies in parts beside this file, not beside top.script, so it is found only if the path
  // is resolved from the including file.
  const auto middle = dir.Write("parts/middle", "# middle\ntap center\ninclude \"inner\"\n");
  const auto top = dir.Write("top.script", "options --fresh\nback\ninclude \"parts/middle\"\nwait until scene Title\n");
  Script s;
  std::vector<ScriptError> errors;
  ASSERT_TRUE(LoadScript(top.string(), s, errors)) << errors[0].ToString();
  EXPECT_EQ(s.options, std::vector<std::string>{"--fresh"});
  ASSERT_EQ(s.commands.size(), 4u);
  EXPECT_EQ(s.commands[1].kind, CommandKind::TapCenter);
  EXPECT_EQ(s.commands[1].line, 3);
  EXPECT_EQ(s.commands[1].writtenAt, middle.string() + ":2");
  EXPECT_EQ(s.commands[2].duration.frames, 3);
  EXPECT_EQ(s.commands[2].line, 3);
  EXPECT_EQ(s.commands[2].writtenAt, (dir.Path() / "parts/inner").string() + ":1");
  EXPECT_EQ(s.commands[3].line, 4);
  // Commands written in the top script itself leave writtenAt empty.
  EXPECT_TRUE(s.commands[3].writtenAt.empty());
}

TEST(ScriptFile, RefusesIncludesThatCannotBeRead) {
  testing_support::TempDir dir;
  // "self" includes itself, while "a" and "b" include each other, so a loop is tried both directly
  // and through a second file.
  dir.Write("self", "include \"self\"\n");
  dir.Write("a", "include \"b\"\n");
  dir.Write("b", "wait 1f\ninclude \"a\"\n");
  dir.Write("opts", "options --fresh\n");
  dir.Write("broken", "wait 1f\njump\n");
  std::filesystem::create_directories(dir.Path() / "folder");
  struct Row {
    const char* text;
    const char* file;  // where the error is
    int line;
    const char* message;
  };
  for (const Row& row : {Row{"include \"missing\"", "top", 1, "cannot include"},
                         Row{"include \"folder\"", "top", 1, "is a folder, not a script"},
                         Row{"wait 1f\ninclude \"self\"", "self", 1, "it is being read already"},
                         Row{"include \"a\"", "b", 2, "it is being read already"},
                         Row{"include \"opts\"", "opts", 1, "an included script cannot have an \"options\" line"},
                         Row{"include \"broken\"", "broken", 2, "unknown command \"jump\""},
                         Row{"include", "top", 1, "expected include \"PATH\""},
                         Row{"back; include \"a\"", "top", 1, "\"include\" cannot be joined with ';'"}}) {
    const auto top = dir.Write("top", row.text);
    Script s;
    std::vector<ScriptError> errors;
    EXPECT_FALSE(LoadScript(top.string(), s, errors)) << row.text;
    // The files further up the chain must not add errors of their own for the same fault.
    ASSERT_EQ(errors.size(), 1u) << row.text;
    EXPECT_EQ(errors[0].file, (dir.Path() / row.file).string()) << row.text;
    EXPECT_EQ(errors[0].line, row.line) << row.text;
    EXPECT_NE(errors[0].message.find(row.message), std::string::npos) << errors[0].ToString();
  }
  // A text that is not a file has no folder to include from: an error, and no file is opened.
  std::vector<ScriptError> errors;
  // The path is absolute and the file exists, so the refusal can come only from the text having no
  // file of its own.
  ParseScript("include \"" + (dir.Path() / "a").string() + "\"", "text", errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].message.find("works only in a script read from a file"), std::string::npos);
}

struct Bad {
  const char* name;
  const char* text;
  int line;
  const char* message;
};

class MalformedScript : public ::testing::TestWithParam<Bad> {};

TEST_P(MalformedScript, NamesFileLineAndWhatWasExpected) {
  std::vector<ScriptError> errors;
  ParseScript(GetParam().text, "flows/x.script", errors);
  // One fault must give exactly one error, without follow-up complaints about the rest of the
  // line.
  ASSERT_EQ(errors.size(), 1u);
  // The name passed to ParseScript is only a label for messages; no such file is created here.
  EXPECT_EQ(errors[0].file, "flows/x.script");
  EXPECT_EQ(errors[0].line, GetParam().line);
  EXPECT_NE(errors[0].message.find(GetParam().message), std::string::npos) << errors[0].ToString();
}

// The expected messages are fragments, matched anywhere in the error. Each case's name becomes
// part of a test name, so it must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedScript,
    ::testing::Values(Bad{"UnknownCommand", "wait 1s\njump 3", 2, "unknown command \"jump\""},
                      Bad{"BadDuration", "wait soon", 1, "expected a duration"},
                      Bad{"MissingNumber", "\n\ntap 540", 3, "expected y in pixels"},
                      Bad{"NotANumber", "tap x 2", 1, "expected x in pixels (a number), found \"x\""},
                      Bad{"UnknownCondition", "expect weather sunny", 1, "unknown condition \"weather\""},
                      Bad{"Unterminated", "tap \"Canvas/Button", 1, "unterminated quoted text"},
                      Bad{"TrailingWord", "back now", 1, "unexpected \"now\""},
                      Bad{"BadTracking", "tracking maybe", 1, "expected \"tracking lost\""},
                      Bad{"TapObjectWithoutPath", "tap object", 1, "expected a scene object's path"},
                      Bad{"NegativeDuration", "wait -2s", 1, "expected a duration"},
                      Bad{"LastingCommandInAGroup", "down 0 1 2; wait 2f", 1, "\"wait\" cannot be joined with ';'"},
                      Bad{"EmptyGroupPart", "up 0;; up 1", 1, "an empty command between ';'"},
                      Bad{"OptionsAfterACommand", "wait 1f\noptions --seed 2", 2, "\"options\" must come before"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
