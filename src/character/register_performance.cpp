/*
 * Ties the performance code to its content by name. One function makes the component types known
 * to a registry, a second binds the names used by timeline event clips to operations on the
 * director, the effects, the voice and the dissolve, and a third describes the director's player
 * for the content check. The last two share one constant for the hook that loads the next
 * timeline, so the check follows the same name that is bound. No state is kept here: each function
 * fills what it is handed or returns a new value.
 */
#include "character/register_performance.h"

#include "audio/elvarn_voice_manager.h"
#include "audio/listener_move.h"
#include "audio/ravo_lip_sync.h"
#include "character/elvarn_blink.h"
#include "character/sorvia_time_line_manager.h"
#include "character/sorvia_timeline_effect_manager.h"
#include "character/timeline_names.h"
#include "platform/content/component_registry.h"
#include "platform/object/type_name.h"
#include "platform/timeline/hook_table.h"
#include "world/dissolve_manager.h"
#include "world/elvarn_material_controller.h"

namespace Ravo {
namespace {
// The director's hook whose argument names the timeline it loads next.
constexpr const char* kLoadNextHook = "PlayNextPlayableAssets";
}  // namespace

void RegisterPerformanceComponents(engine::ComponentRegistry& registry) {
  registry.Register<manager::SorviaTimeLineManager>();
  registry.Register<manager::SorviaTimelineEffectManager>();
  registry.Register<ElvarnVoiceManager>();
  registry.Register<elvarn::RavoLipSync>();
  registry.Register<elvarn::ElvarnBlink>();
  registry.Register<utility::ListenerMove>();
  registry.Register<manager::DissolveManager>();
  registry.Register<manager::ElvarnMaterialController>();
}

void RegisterPerformanceHooks(engine::HookTable& hooks) {
  using manager::SorviaTimeLineManager;
  using manager::SorviaTimelineEffectManager;
  using manager::TIMELINE_EFFECT;
  using Director = SorviaTimeLineManager;

  // The text is what content refers to and the method pointer is what runs, so a method can be
  // renamed freely while its string stays as it is. Argument types come from the methods: a
  // timeline name here, a bool for the wake and whisper flags.
  hooks.Register<Director>(kLoadNextHook, &Director::PlayNextPlayableAssets)
      .Register<Director>("CheckElvarnSleepFlg", &Director::CheckElvarnSleepFlg)
      .Register<Director>("SetElvarnWakeFlag", &Director::SetElvarnWakeFlag)
      .Register<Director>("FinishStandardMotion", &Director::FinishStandardMotion)
      .Register<Director>("ChangeStateMotionSelect", &Director::ChangeStateMotionSelect)
      .Register<Director>("ChangeStatePlayingMotion", &Director::ChangeStatePlayingMotion)
      .Register<Director>("SetElvarnWhisperCheckFlg", &Director::SetElvarnWhisperCheckFlg)
      .Register<Director>("HideChair", &Director::HideChair)
      .Register<Director>("ShowChair", &Director::ShowChair)
      .Register<Director>("ShowTable", &Director::ShowTable)
      .Register<Director>("HideTable", &Director::HideTable)
      .Register<Director>("ShowElvarnTimeline", &Director::ShowElvarnTimeline)
      .Register<Director>("HideElvarnTimeline", &Director::HideElvarnTimeline)
      .Register<Director>("FinishLeaveMotion", &Director::FinishLeaveMotion)
      .Register<Director>("SleepTimelineShowARWorld", &Director::SleepTimelineShowARWorld)
      .Register<Director>("SleepTimelineHideARWorld", &Director::SleepTimelineHideARWorld)
      .Register<Director>("SetHideChairTable", &Director::SetHideChairTable)
      .Register<Director>("SetLeaveElvarnStencil", &Director::SetLeaveElvarnStencil)
      .Register<Director>("ChoiceIdleMotion", &Director::ChoiceIdleMotion);

  // A clip passes one argument: the effect. Freezing and stopping one effect are two names.
  using Effects = SorviaTimelineEffectManager;
  // The effect manager's PauseEffect takes two arguments, so the two lambdas below fix the second
  // one: false for the name that freezes, true for the name that stops.
  hooks.Register<Effects>("PauseAllEffect", &Effects::PauseAllEffect)
      .Register<Effects>("ResumeAllEffect", &Effects::ResumeAllEffect)
      .Register<Effects>("ResumeEffect", &Effects::ResumeEffect)
      .Register<Effects>("PauseEffect", [](Effects& e, TIMELINE_EFFECT eff) { e.PauseEffect(eff, false); })
      .Register<Effects>("StopEffect", [](Effects& e, TIMELINE_EFFECT eff) { e.PauseEffect(eff, true); });

  hooks.Register<ElvarnVoiceManager>("PlayVoice", &ElvarnVoiceManager::PlayVoice);

  using manager::DissolveManager;
  hooks.Register<DissolveManager>("AllShow", &DissolveManager::AllShow)
      .Register<DissolveManager>("AllHide", &DissolveManager::AllHide);
}

std::vector<engine::TimelineStage> PerformanceTimelineStages() {
  using Director = manager::SorviaTimeLineManager;
  engine::TimelineStage director;
  // Derived from the type, so renaming the director class needs no second edit here.
  director.host = std::string(engine::TypeNameOf<Director>());
  director.folder = Director::kTimelineFolder;
  // Built by the same joining of folder and name as in the director's LoadTimeline, so the check
  // looks at the paths that are really loaded. The names in the list must therefore not carry the
  // folder themselves.
  for (const std::string& name : timeline::LoadedByName()) director.timelines.push_back(director.folder + name);
  director.loadsNext = {kLoadNextHook};
  return {director};
}

}  // namespace Ravo
