#pragma once
// The director of the character's performance: owns the world's one timeline player, is the only
// place that loads a timeline into it, and decides what comes next when the character is woken, a
// motion ends, the idle loop wants a variation or the leave motion finishes. Most operations are
// also timeline hooks (register_performance.cpp): their names are a contract with the files under
// content/TIMELINE/, which call them at authored points.
//
//   LoadTimeline            "TIMELINE/<name>", releasing the previous asset first; never changes
//                           the state
//   PlayNextPlayableAssets  the same, playing; "Idle" (exactly) also enters VELKIN_MOTION_SELECT
//   TimelinePause           the player, the effects and the voice together
//   CheckElvarnSleepFlg     the sleep timelines' wake check (plane mode only)
//   FinishStandardMotion    back to "Idle", or into the leave flow once both counted motions were
//                           seen in a first play
//   FinishLeaveMotion       first play: stored as complete, unlock popup, back to the title;
//                           repeat play: world hidden, white flash, plane search again
#include <string>

#include "core/singleton_behaviour.h"
#include "core/sorvia_state.h"
#include "platform/content/fields.h"

namespace engine {
class Renderer;
class TimelinePlayer;
}  // namespace engine

namespace Ravo::manager {

class SorviaTimeLineManager : public SingletonBehaviour<SorviaTimeLineManager> {
 public:
  static constexpr const char* kTimelineFolder = "TIMELINE/";
  static constexpr float kPropDissolveSeconds = 3;

  void LoadTimeline(const std::string& name, bool play);
  void PlayNextPlayableAssets(const std::string& name);
  bool IsPlayingIdleMotion() const;
  void CheckElvarnSleepFlg();
  void SetElvarnWakeFlag(bool flag);
  void FinishStandardMotion();
  // Before the first frame it is remembered: the first timeline then starts paused.
  void TimelinePause(bool pause);
  // Also true when the timeline has run to its end, and before any timeline was loaded.
  bool IsTimelinePause() const;
  void ChangeStateMotionSelect();
  void ChangeStatePlayingMotion();
  void SetElvarnWhisperCheckFlg(bool flag);
  void HideChair();
  void ShowChair();
  void ShowTable();
  void HideTable();
  void ShowElvarnTimeline();
  void HideElvarnTimeline();
  void FinishLeaveMotion();
  void SleepTimelineShowARWorld();
  void SleepTimelineHideARWorld();
  // Marker mode: fully dissolved at once (they may come back); plane mode: switched off for good.
  void SetHideChairTable();
  void SetLeaveElvarnStencil();
  // One of Idle1 ... Idle5, uniformly; repeats allowed.
  void ChoiceIdleMotion();

  static void DescribeFields(engine::Fields<SorviaTimeLineManager>& f);

  engine::Ref<engine::TimelinePlayer> director;
  engine::Ref<engine::Renderer> chairRenderer;
  engine::ObjectHandle tableObject;
  bool elvarnWakeFlg = false;
  bool elvarnWhisperCheckFlg = false;

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;

 private:
  engine::TimelinePlayer& Player() const;
  void ReleaseCurrentTimeline();
  void OnStateDelivered(SORVIA_STATE state);
  void UpdateWhisperPrompt();

  bool started_ = false;            // the first frame chose and played the first timeline
  bool pausedBeforeStart_ = false;  // a pause asked for before that, not resumed since
};

}  // namespace Ravo::manager
