#pragma once
// The one value that says where the user is in an AR scene, published to each subscriber by its own
// per-frame sampler: the current value at subscription, then at most one change per frame. It also
// fixes the scene's AR mode, chooses the first state, plays the prologue on a first run and turns
// the fairy state into the plane search after fairyTime seconds.
#include "core/singleton_behaviour.h"
#include "core/sorvia_state.h"
#include "platform/content/fields.h"
#include "platform/rx/observable.h"

namespace Ravo::manager {

class SorviaStateManager : public SingletonBehaviour<SorviaStateManager> {
 public:
  // No check and no refusal: subscribers learn of the value at their next sample.
  void ChangeState(SORVIA_STATE nextState) { SorviaState = nextState; }
  AR_MODE GetARMode() const { return arMode; }

  static void DescribeFields(engine::Fields<SorviaStateManager>& f) {
    f.Add("fairyTime", &SorviaStateManager::fairyTime);
  }

  SORVIA_STATE SorviaState = SORVIA_STATE::STORY;
  engine::Observable<SORVIA_STATE> OnChangeSorviaStateObservable;
  AR_MODE arMode = AR_MODE::NONMARKER;
  long long fairyTime = 2;

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;

 private:
  void OnStateDelivered(SORVIA_STATE state);
  void OnFinishedRead();
};

}  // namespace Ravo::manager
