// STUB: owned by Y; replaced when merged.
#pragma once
#include <string>

#include "core/singleton_behaviour.h"

namespace Ravo::manager {
class SorviaTimeLineManager : public SingletonBehaviour<SorviaTimeLineManager> {
 public:
  void LoadTimeline(const std::string& name, bool play) {}
  void PlayNextPlayableAssets(const std::string& name) {}
  void TimelinePause(bool pause) {}
  void SetElvarnWakeFlag(bool flag) {}
  bool IsTimelinePause() { return true; }
  void HideChair() {}
  void HideTable() {}
  void SleepTimelineShowARWorld() {}
  void SetElvarnWhisperCheckFlg(bool flag) { elvarnWhisperCheckFlg = flag; }
  bool elvarnWhisperCheckFlg = false;
};
}  // namespace Ravo::manager
