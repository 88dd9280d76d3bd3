// STUB: owned by Z; replaced when merged.
#pragma once
#include "core/singleton_behaviour.h"
#include "platform/rx/observable.h"
#include "platform/rx/subject.h"

namespace Ravo::manager {

class PinchManager : public SingletonBehaviour<PinchManager> {
 public:
  engine::Observable<float> OnPinch() const { return engine::Observable<float>::FromSubject(onPinch); }

  engine::Subject<float> onPinch;
};

}  // namespace Ravo::manager
