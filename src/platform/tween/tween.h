#pragma once
// Tweens: an animated change of one value over a duration, with delay, easing and a completion
// action; sequences of tweens, intervals and callbacks. Tweens advance in the tween phase from the
// frame they are created in, on the engine clock: a 1 s tween started in frame N completes in frame
// N + 30 at 30 fps. The start value is read when the tween begins (after its delay).
//
//   auto t = Tweens::To<float>([&]{ return a; }, [&](float v){ a = v; }, 1.0f, 0.25);
//   t.SetEase(Ease::InCubic).OnComplete([]{ ... }).SetLink(object);
//   Sequence s = Tweens::NewSequence(); s.Append(t).AppendInterval(0.1).AppendCallback(...);
#include <functional>
#include <memory>
#include <string>

#include "platform/object/handle.h"
#include "platform/tween/ease.h"

namespace engine {

class TweenRunner;
struct TweenState;

// A handle to a tween or a sequence; reads as inactive once the tween completed or was killed.
class Tween {
 public:
  Tween() = default;
  Tween(TweenRunner* runner, SlotId id) : runner_(runner), id_(id) {}

  Tween& SetEase(Ease ease);
  Tween& SetDelay(double seconds);
  Tween& OnComplete(std::function<void()> action);
  // Killed (without completion) when the object is destroyed.
  Tween& SetLink(ObjectHandle object);
  // Ends the tween; with complete, jumps to the end value and runs the completion action.
  void Kill(bool complete = false);
  void Complete() { Kill(true); }
  bool IsActive() const;
  SlotId Id() const { return id_; }

 protected:
  TweenState* State() const;
  TweenRunner* runner_ = nullptr;
  SlotId id_;
};

class Sequence : public Tween {
 public:
  using Tween::Tween;
  // The appended tween stops running on its own and plays as a step of this sequence.
  Sequence& Append(Tween tween);
  Sequence& AppendInterval(double seconds);
  Sequence& AppendCallback(std::function<void()> callback);
  double Duration() const;
};

namespace Tweens {
// Generic value tween over a getter and setter (float, glm vectors, colours...).
template <class T>
Tween To(std::function<T()> getter, std::function<void(const T&)> setter, T endValue, double duration);
Tween Float(std::function<float()> getter, std::function<void(float)> setter, float endValue, double duration);
// Types `text` into the setter over `duration`: rich-text tags come whole (and are closed), and
// characters are counted as code points.
Tween Text(std::function<void(const std::string&)> setter, const std::string& text, double duration);
Sequence NewSequence();
}  // namespace Tweens

// Visible (non-tag) code points of a rich text.
int CountVisibleCodePoints(const std::string& richText);
// The first n visible code points of a rich text, with every tag met on the way and the open tags
// closed again.
std::string TruncateRichText(const std::string& richText, int visibleCount);

}  // namespace engine

#include "platform/tween/tween_runner.h"
