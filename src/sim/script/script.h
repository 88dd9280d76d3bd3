#pragma once
// The input script: one command a line, '#' starts a comment. See docs/input-script.md.
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace sim {

// A time span: seconds, or a whole number of frames ("30f").
struct Duration {
  double seconds = 0;
  int frames = -1;  // >= 0 when given in frames
};

enum class ConditionKind { Scene, State, Hint, Popup, AnyPopup, Sound, Timeline, Log, Store, Active, Quit, Photo, Url, Scale, Height, Ar };

struct Condition {
  ConditionKind kind = ConditionKind::Scene;
  bool negated = false;  // "no ..."
  std::string text;      // scene, state, hint, popup title, clip, timeline, log text, store key, object path
  std::optional<double> number;  // store value; the low end of a scale or height range
  std::optional<double> upper;   // the high end of a scale or height range
};

enum class CommandKind {
  Wait,        // wait <duration>
  WaitUntil,   // wait until <condition> [timeout <duration>]
  Expect,      // expect <condition>
  TapPoint,    // tap <x> <y>
  TapCenter,   // tap center
  TapObject,   // tap "<ui path>"
  TapSceneObject,  // tap object "<scene object path>": where the main camera shows it
  Down, Move, Up,  // down <finger> <x> <y> / move <finger> <x> <y> / up <finger>
  Hold,        // hold <x> <y> <duration>
  Pinch,       // pinch <x> <y> <from> <to> <duration>
  Back,        // back
  Pause, Resume,
  Camera,      // camera <x> <y> <z> [look <x> <y> <z>]
  Walk,        // walk <x> <y> <z> <duration> [look <x> <y> <z>]
  TrackingLost, TrackingRegained,
  PictureStopped, PictureTracked,  // picture stopped|tracked <index>
  Frame,       // frame [name]: render a frame now
  Group,       // commands joined by ';': given in the same frame, which then advances once
};

struct Command {
  CommandKind kind = CommandKind::Wait;
  int line = 0;        // of a command from an included script: the include line's
  std::string source;  // the line as written, for messages
  std::string writtenAt;  // of a command from an included script: "FILE:LINE" where it is written
  Duration duration;
  Condition condition;
  glm::vec2 point{0};
  int finger = 0;
  float from = 0, to = 0;
  glm::vec3 position{0};
  std::optional<glm::vec3> look;
  int index = 0;
  std::string text;
  std::vector<Command> group;  // a Group's commands, in order
};

// Commands that can be joined with ';' (they take effect in the frame and take no frames of their own).
bool GivenInOneFrame(CommandKind kind);
// Whether a line of that command alone advances the frame (camera, tracking, pictures and frame
// take effect in the next frame without advancing one).
bool AdvancesAFrame(CommandKind kind);
// The command as a script line that parses back to the same command (the recorder writes these).
std::string FormatCommand(const Command& command);

struct ScriptError {
  std::string file;
  int line = 0;
  std::string message;
  std::string ToString() const { return file + ":" + std::to_string(line) + ": " + message; }
};

struct Script {
  std::string file;
  // The words of an "options" line before the first command: the run options of a recorded
  // session, which `velkin-sim run` uses where its own command line is silent.
  std::vector<std::string> options;
  std::vector<Command> commands;
};

// Parses the whole text; every malformed line is reported (the script is unusable if any is).
// `include` lines are refused here: only a script read from a file can include another.
Script ParseScript(const std::string& text, const std::string& file, std::vector<ScriptError>& errors);
// Reads and parses a script file; `include "PATH"` lines (PATH relative to the including file's
// folder) are replaced by the commands of that script.
bool LoadScript(const std::string& path, Script& script, std::vector<ScriptError>& errors);

}  // namespace sim
