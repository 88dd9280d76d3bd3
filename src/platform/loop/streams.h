#pragma once
// Streams tied to the frame loop of the current engine.
//   EveryUpdate()          the per-frame stream (frame count), after component updates
//   EveryLateUpdate()      the late stream, after timelines and tweens
//   Timer(s), TimerFrame(n) one value once, s seconds / n frames after subscription
//   ObserveEveryValueChanged(getter)  the current value at subscription, then at most one change
//                          per frame, sampled in the per-frame phase
#include <functional>
#include <memory>
#include <optional>

#include "platform/loop/engine.h"
#include "platform/rx/observable.h"

namespace engine {

inline Observable<long long> EveryUpdate() { return Engine::Current()->EveryUpdate(); }
inline Observable<long long> EveryLateUpdate() { return Engine::Current()->EveryLateUpdate(); }

inline Observable<Unit> Timer(double seconds) {
  return Observable<Unit>([seconds](Observable<Unit>::Sink sink) {
    const double due = StreamTimeSeconds() + seconds;
    return EveryUpdate()
        .Where([due](long long) { return StreamTimeSeconds() >= due - kTimeEpsilon; })
        .First()
        .Subscribe([sink = std::move(sink)](long long) { sink(Unit{}); });
  });
}

inline Observable<Unit> TimerFrame(int frames) {
  return Observable<Unit>([frames](Observable<Unit>::Sink sink) {
    const long long due = StreamFrameCount() + frames;
    return EveryUpdate()
        .Where([due](long long f) { return f >= due; })
        .First()
        .Subscribe([sink = std::move(sink)](long long) { sink(Unit{}); });
  });
}

// Samples getter() once per frame and publishes a change; `owner`, when given, ends the stream
// when it is destroyed (nothing is delivered afterwards).
template <class T>
Observable<T> ObserveEveryValueChanged(std::function<T()> getter, ObjectHandle owner = {}) {
  const bool owned = owner.Id().generation != 0;
  return Observable<T>([getter, owner, owned](typename Observable<T>::Sink sink) {
    if (owned && !owner) return Subscription();
    auto last = std::make_shared<T>(getter());
    sink(*last);
    return EveryUpdate().Subscribe([getter, owner, owned, last, sink = std::move(sink)](long long) {
      if (owned && !owner) return;
      T now = getter();
      if (now == *last) return;
      *last = now;
      sink(now);
    });
  });
}

}  // namespace engine
