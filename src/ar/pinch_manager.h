#pragma once
// Turns two-finger gestures into a stream of distance changes in pixels (current minus previous
// frame of the same gesture: positive as the fingers part). A gesture is one pair of fingers kept
// down: it ends on the first frame with fewer than two touches, and a new one starts when the pair
// changes or one of them has just touched (a finger lifted and put down again between two frames
// keeps its id). Its first frame publishes nothing, so no change spans two gestures.
#include <optional>
#include <utility>

#include "core/singleton_behaviour.h"
#include "platform/rx/observable.h"
#include "platform/rx/subject.h"

namespace Ravo::manager {

class PinchManager : public SingletonBehaviour<PinchManager> {
 public:
  engine::Observable<float> OnPinch() const { return engine::Observable<float>::FromSubject(onPinch); }

  // The stream itself: publishing is this manager's business (and a test's).
  engine::Subject<float> onPinch;

 protected:
  void OnFirstFrame() override;

 private:
  void Measure();

  std::optional<float> previous_;  // the last distance of the running gesture
  std::pair<int, int> fingers_{};  // its two finger ids, the smaller first
};

}  // namespace Ravo::manager
