#pragma once
// Rendered frames of a simulated run, as PNGs in a folder: on request, every `intervalSeconds` of
// simulated time and whenever the reason given each frame changes (the experience state), then a
// contact sheet of them all. Names carry the order, frame number, time and reason:
//   0003_f000120_t4.000s_VELKIN_SUMMON.png ... contact_sheet.png
// The same run gives the same pictures. Without GL it says so once on stderr and records nothing.
// Nothing of a picture is kept once its file is written: the contact sheet is made from the files.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "sim/frames/contact_sheet.h"

namespace engine {
class Engine;
}

namespace sim {

class FrameRecorder {
 public:
  FrameRecorder(engine::Engine& engine, std::filesystem::path folder, double intervalSeconds);
  ~FrameRecorder();
  FrameRecorder(const FrameRecorder&) = delete;
  FrameRecorder& operator=(const FrameRecorder&) = delete;

  // Once a frame, after it: records when the interval has come round or `reason` (non-empty)
  // differs from the previous frame's.
  void MaybeRecord(const std::string& reason);
  // Records now, labelled `name`.
  void RecordNow(const std::string& name);
  // contact_sheet.png in the folder; false (said on stderr) when there is nothing to show or it
  // cannot be written.
  bool WriteContactSheet();
  // Told of every frame written, with the picture (valid for the call only).
  using Listener = std::function<void(const std::filesystem::path& file, const engine::Texture& picture,
                                      long long frame, double seconds, const std::string& label)>;
  void SetListener(Listener listener) { listener_ = std::move(listener); }
  // The "frames: N written" line on a terminal (off while another progress line is drawn).
  void ShowProgress(bool show) { showProgress_ = show; }

  int Count() const { return count_; }
  const std::filesystem::path& Folder() const { return folder_; }
  // The files written, in order.
  const std::vector<std::filesystem::path>& Files() const { return files_; }
  // False once it is known that no frames can be drawn.
  bool Drawing() const { return !disabled_; }

 private:
  bool Record(const std::string& label);
  void Complain(const std::string& what);
  void Progress();

  engine::Engine& engine_;
  std::filesystem::path folder_;
  double interval_;
  double nextAt_ = 0;
  std::string lastReason_;
  int count_ = 0;
  bool disabled_ = false;
  bool folderReady_ = false;
  bool progressShown_ = false;
  bool terminal_ = false;
  engine::Texture frame_;
  std::vector<std::filesystem::path> files_;
  std::vector<std::string> captions_;
  Listener listener_;
  bool showProgress_ = true;
};

}  // namespace sim
