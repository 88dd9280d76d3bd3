#pragma once
// Writes what a front end gave the app as an input script that replays it frame for frame: the
// commands given in a frame on one line (joined by ';' when there are several), and the frames in
// between as "wait Nf". Observes InputCommands and is told of every step. Each line reaches the
// file as it is complete, so a session that ends badly keeps what was done up to then.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "sim/script/script.h"

namespace sim {

class ScriptRecorder {
 public:
  // Null with the reason when the file cannot be written. `header` lines go first, as given
  // (comments, the options line).
  static std::unique_ptr<ScriptRecorder> Open(const std::filesystem::path& file, const std::vector<std::string>& header,
                                              std::string* error);
  ~ScriptRecorder();

  void Given(const Command& command);
  void Stepped();
  // Writes the frames since the last command. Also done on destruction.
  void Close();

  const std::filesystem::path& File() const { return file_; }
  long long Frames() const { return frames_; }

 private:
  ScriptRecorder() = default;
  void Line(const std::string& text);

  std::filesystem::path file_;
  std::ofstream out_;
  std::vector<Command> pending_;  // given since the last step
  long long idle_ = 0;            // frames since the last line that advanced
  long long frames_ = 0;
  bool closed_ = false;
};

}  // namespace sim
