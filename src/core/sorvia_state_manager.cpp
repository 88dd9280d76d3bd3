/*
 * Drives the opening of an AR scene as a chain of states. OnCreate fixes the AR mode and starts
 * the sampler, OnFirstFrame picks the entry point, then OnFinishedRead and the timer in
 * OnStateDelivered move the state on: STORY, FAIRY_MAGIC, PLANE_SEARCH. Marker mode goes straight
 * to PLANE_SEARCH.
 */
#include "core/sorvia_state_manager.h"

#include "character/message_manager.h"
#include "core/save_data_manager.h"
#include "platform/loop/streams.h"

namespace Ravo::manager {

void SorviaStateManager::OnCreate() {
  if (!CheckInstance()) return;
  const std::string& scene = GetEngine().ActiveSceneName();
  // Only the exact name "AR", which TransitionManager loads for GAME, selects NONMARKER;
  // "MarkerAR" and any other name give MARKER.
  arMode = scene == "AR" ? AR_MODE::NONMARKER : AR_MODE::MARKER;
  engine::Log::Debug("ARModeは{}", Name(arMode));
  SorviaState = SORVIA_STATE::STORY;
  // A recipe, not a broadcast: every subscriber gets its own sampler over SorviaState, which ends
  // with this manager's object.
  SorviaStateManager* self = this;
  engine::ObjectHandle owner = GetObjectHandle();
  OnChangeSorviaStateObservable =
      engine::ObserveEveryValueChanged<SORVIA_STATE>([self] { return self->SorviaState; }, owner);
  Own(OnChangeSorviaStateObservable.Subscribe([this](SORVIA_STATE s) { OnStateDelivered(s); }));
}

// Runs from the sampler, not inside ChangeState: a FAIRY_MAGIC that is replaced before the next
// sample is not delivered and starts no timer.
void SorviaStateManager::OnStateDelivered(SORVIA_STATE state) {
  engine::Log::Debug("ChangeState{}", Name(state));
  if (state == SORVIA_STATE::FAIRY_MAGIC) {
    // Each delivery starts its own timer; earlier ones are not cancelled.
    Own(engine::Timer(static_cast<double>(fairyTime)).Subscribe([this](engine::Unit) {
      engine::Log::Debug("サブポップアップ時間経過。平面検知開始するためStateを変更");
      ChangeState(SORVIA_STATE::PLANE_SEARCH);
    }));
  }
}

void SorviaStateManager::OnFirstFrame() {
  MessageManager* story = MessageManager::Slot();
  if (arMode == AR_MODE::MARKER) {
    ChangeState(SORVIA_STATE::PLANE_SEARCH);
    if (story) story->GetObject().SetActive(false);
    return;
  }
  // If other code has already moved the state on, the opening leaves it alone.
  if (SorviaState != SORVIA_STATE::STORY) return;
  SaveDataManager& save = Require(engine::Ref<SaveDataManager>(SaveDataManager::Slot()), "SaveDataManager");
  if (save.GetSaveData(DATA_KEY::TUTORIAL_COMPLETE)) {
    if (story) story->GetObject().SetActive(false);
    ChangeState(SORVIA_STATE::FAIRY_MAGIC);
    return;
  }
  if (story) {
    story->GetObject().SetActive(true);
    // The scenario may end after this manager is gone, so the callback holds a Ref and tests it.
    engine::Ref<SorviaStateManager> self(this);
    story->LoadScenario("prologue", [self] {
      if (self) self->OnFinishedRead();
    });
  }
}

void SorviaStateManager::OnFinishedRead() {
  if (MessageManager* story = MessageManager::Slot()) story->GetObject().SetActive(false);
  ChangeState(SORVIA_STATE::FAIRY_MAGIC);
  SaveDataManager& save = Require(engine::Ref<SaveDataManager>(SaveDataManager::Slot()), "SaveDataManager");
  // OnFirstFrame reads this flag on a later run and then skips the prologue.
  save.SaveDataSet(DATA_KEY::TUTORIAL_COMPLETE, true);
  save.SaveExcute();
}

}  // namespace Ravo::manager
