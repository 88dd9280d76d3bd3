#pragma once
// Gives input commands of the script language to the app without advancing a frame: fingers, the
// back key, the app's pause and resume, the phone's pose, tracking, printed pictures and frame
// requests. The script runner and the preview window both drive the app through here, so whatever
// either front end does passes one place, where a recorder can write it down (script_recorder.h).
#include <functional>
#include <string>

#include "sim/script/script.h"

namespace sim {

class AppHost;
class Trace;

class InputCommands {
 public:
  InputCommands(AppHost& host, Trace& trace);

  // Applies one command that GivenInOneFrame accepts (a Group: each of its commands); false with
  // the reason when it cannot be given (a picture the room lacks).
  bool Apply(const Command& command, std::string* error);

  // Sees every command applied, after it took effect.
  void SetObserver(std::function<void(const Command&)> observer) { observer_ = std::move(observer); }
  // Called for "frame [name]".
  void SetFrameRequest(std::function<void(const std::string&)> f) { frameRequest_ = std::move(f); }

 private:
  bool ApplyOne(const Command& command, std::string* error);

  AppHost& host_;
  Trace& trace_;
  std::function<void(const Command&)> observer_;
  std::function<void(const std::string&)> frameRequest_;
};

}  // namespace sim
