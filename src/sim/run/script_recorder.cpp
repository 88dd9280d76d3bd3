/*
 * Collects the commands given between two steps and writes them as one script line when the step
 * comes. Frames without commands are only counted, and become a single "wait Nf" before the next
 * command or at Close.
 */
#include "sim/run/script_recorder.h"

#include <fmt/format.h>

namespace sim {

std::unique_ptr<ScriptRecorder> ScriptRecorder::Open(const std::filesystem::path& file,
                                                     const std::vector<std::string>& header, std::string* error) {
  std::unique_ptr<ScriptRecorder> r(new ScriptRecorder());
  r->file_ = file;
  std::error_code ec;
  // An error here is not reported by itself: if the folder is missing, opening the file fails
  // below and gives the message.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  r->out_.open(file, std::ios::binary | std::ios::trunc);
  if (!r->out_) {
    if (error) *error = fmt::format("{}: the recording cannot be written", file.string());
    return nullptr;
  }
  for (const std::string& line : header) r->Line(line);
  return r;
}

ScriptRecorder::~ScriptRecorder() { Close(); }

void ScriptRecorder::Line(const std::string& text) {
  out_ << text << '\n';
  out_.flush();
}

void ScriptRecorder::Given(const Command& command) {
  if (command.kind == CommandKind::Group) {
    // Groups are flattened so that all commands given before the same step can share one line.
    for (const Command& c : command.group) pending_.push_back(c);
  } else {
    pending_.push_back(command);
  }
}

void ScriptRecorder::Stepped() {
  ++frames_;
  if (pending_.empty()) {
    ++idle_;
    return;
  }
  // Two empty frames and then a finger down give "wait 2f" and the down line. If that command
  // takes no frame of its own, idle_ restarts at 1, and three more empty frames make the next wait
  // "wait 4f".
  if (idle_ > 0) Line(fmt::format("wait {}f", idle_));
  idle_ = 0;
  if (pending_.size() == 1) {
    Line(FormatCommand(pending_.front()));
    // A command that does not advance a frame alone: the next wait covers this frame.
    if (!AdvancesAFrame(pending_.front().kind)) idle_ = 1;
  } else {
    Command group;
    group.kind = CommandKind::Group;
    group.group = std::move(pending_);
    Line(FormatCommand(group));
  }
  // Needed after the move above too, which leaves the vector in an unspecified state.
  pending_.clear();
}

void ScriptRecorder::Close() {
  if (closed_) return;
  closed_ = true;
  if (idle_ > 0) Line(fmt::format("wait {}f", idle_));
  idle_ = 0;
  // No step followed these commands, so they are noted behind a '#' instead of being written as
  // script lines.
  for (const Command& c : pending_) Line("# given after the last frame: " + FormatCommand(c));
  pending_.clear();
  out_.close();
}

}  // namespace sim
