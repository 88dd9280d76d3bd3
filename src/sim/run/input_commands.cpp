/*
 * Turns script commands into calls on the host's scripted input or its simulated AR phone. Apply
 * unpacks a group and hands its members in order to ApplyOne, which acts, traces pauses, tracking
 * and picture changes, and then tells the observer. No frame is stepped here: that is left to the
 * caller, so several commands can land in the same frame.
 */
#include "sim/run/input_commands.h"

#include <fmt/format.h>

#include <algorithm>

#include "sim/ar/ar_room_simulation.h"
#include "sim/host/app_host.h"
#include "sim/input/scripted_input.h"
#include "sim/trace/trace.h"

namespace sim {

InputCommands::InputCommands(AppHost& host, Trace& trace) : host_(host), trace_(trace) {}

// A group stops at its first failing command. The ones before it stay applied and the observer has
// already seen them; nothing is rolled back.
bool InputCommands::Apply(const Command& command, std::string* error) {
  if (command.kind == CommandKind::Group) {
    for (const Command& c : command.group)
      if (!ApplyOne(c, error)) return false;
    return true;
  }
  return ApplyOne(command, error);
}

// Both failures return before the observer is called, so a recorder writes down only commands that
// took effect. `error` may be null. A Group inside a group ends in the default case and fails.
bool InputCommands::ApplyOne(const Command& cmd, std::string* error) {
  ScriptedInput& input = host_.Input();
  switch (cmd.kind) {
    case CommandKind::Down:
      input.Down(cmd.finger, cmd.point);
      break;
    case CommandKind::Move:
      input.MoveTo(cmd.finger, cmd.point);
      break;
    case CommandKind::Up:
      input.Up(cmd.finger);
      break;
    case CommandKind::Back:
      input.PressBack();
      break;
    case CommandKind::Pause:
    case CommandKind::Resume: {
      // The phone's AR service tells the app (through the AR bridge, in the next frame's AR phase),
      // as the operating system would: telling it here too would make every pause reach it twice.
      const bool paused = cmd.kind == CommandKind::Pause;
      if (paused) host_.Ar().PauseApp();
      else host_.Ar().ResumeApp();
      trace_.Add("app", paused ? "paused" : "resumed");
      break;
    }
    case CommandKind::Camera:
      // Without a point to look at only the position changes, and the phone keeps its orientation.
      if (cmd.look) host_.Ar().Camera().LookAt(cmd.position, *cmd.look);
      else host_.Ar().Camera().pose.position = cmd.position;
      break;
    case CommandKind::TrackingLost:
      host_.Ar().LoseTracking();
      trace_.Add("ar", "tracking lost");
      break;
    case CommandKind::TrackingRegained:
      host_.Ar().RegainTracking();
      trace_.Add("ar", "tracking regained");
      break;
    case CommandKind::PictureStopped:
    case CommandKind::PictureTracked: {
      const auto& pictures = host_.Ar().GetRoom().pictures;
      // Scripts give a picture's database index while the AR calls take its name, hence the
      // lookup; the first match is used.
      auto it = std::find_if(pictures.begin(), pictures.end(), [&](auto& p) { return p.databaseIndex == cmd.index; });
      if (it == pictures.end()) {
        if (error) *error = fmt::format("the room has no picture of database index {}", cmd.index);
        return false;
      }
      const bool stopped = cmd.kind == CommandKind::PictureStopped;
      if (stopped) host_.Ar().StopPictureTracking(it->name);
      else host_.Ar().ResumePictureTracking(it->name);
      trace_.Add("ar", fmt::format("picture {} {}", it->name, stopped ? "stopped" : "tracked"));
      break;
    }
    case CommandKind::Frame:
      // With no callback set the command still succeeds and is observed.
      if (frameRequest_) frameRequest_(cmd.text);
      break;
    default:
      if (error) *error = fmt::format("\"{}\" is not an input command", cmd.source);
      return false;
  }
  if (observer_) observer_(cmd);
  return true;
}

}  // namespace sim
