#pragma once
// Owns and advances every tween of one engine (the tween phase of the frame).
#include <functional>
#include <memory>
#include <vector>

#include "platform/object/slot_table.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"

namespace engine {

enum class TweenKind { Value, Interval, Callback, Sequence };

struct TweenState {
  TweenKind kind = TweenKind::Value;
  SlotId id;
  double duration = 0;
  double delay = 0;
  double startTime = 0;
  Ease ease = kDefaultEase;
  bool begun = false;
  bool finished = false;
  bool nested = false;  // a step of a sequence: advanced by it, not by the runner
  ObjectHandle link;
  bool linked = false;
  std::function<void()> begin;          // captures the start value
  std::function<void(float)> apply;     // eased progress 0..1
  std::function<void()> onComplete;
  std::vector<std::unique_ptr<TweenState>> steps;  // sequences
};

class TweenRunner {
 public:
  explicit TweenRunner(std::function<double()> clock) : clock_(std::move(clock)) {}
  ~TweenRunner();

  Tween AddValue(std::function<void()> begin, std::function<void(float)> apply, double duration);
  Sequence AddSequence();
  TweenState* Find(SlotId id) const { return states_.Find(id); }
  void Kill(SlotId id, bool complete);
  // Moves a running tween into a sequence as its next step.
  bool AppendToSequence(SlotId sequence, SlotId tween);
  void AppendStep(SlotId sequence, std::unique_ptr<TweenState> step);

  void Update();
  size_t ActiveCount() const { return running_.size(); }
  void KillAll();

 private:
  SlotId Register(std::unique_ptr<TweenState> state);
  void Finish(TweenState& s, bool runCompletion);
  // Advances one step or tween to local time t; returns true when it is done.
  bool Advance(TweenState& s, double t);

  std::function<double()> clock_;
  SlotTable<TweenState> states_;
  std::vector<std::unique_ptr<TweenState>> running_;
  bool updating_ = false;
  std::vector<std::unique_ptr<TweenState>> added_;  // created while updating
};

namespace Tweens {
TweenRunner& Runner();

template <class T>
Tween To(std::function<T()> getter, std::function<void(const T&)> setter, T endValue, double duration) {
  struct Values {
    T start{};
    T end{};
  };
  auto values = std::make_shared<Values>();
  values->end = endValue;
  return Runner().AddValue([values, getter] { values->start = getter(); },
                           [values, setter](float p) { setter(values->start + (values->end - values->start) * p); },
                           duration);
}
}  // namespace Tweens

}  // namespace engine
