// STUB: owned by Y; replaced when merged.
#pragma once
#include <string>

#include "core/singleton_behaviour.h"

namespace Ravo::manager {

class SorviaTimeLineManager : public SingletonBehaviour<SorviaTimeLineManager> {
 public:
  void LoadTimeline(const std::string& name, bool play) {}
  void SetElvarnWhisperCheckFlg(bool flag) { elvarnWhisperCheckFlg = flag; }

  bool elvarnWhisperCheckFlg = false;
};

}  // namespace Ravo::manager
