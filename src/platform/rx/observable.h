#pragma once
// Streams of values built from sources and operators. An Observable is a recipe: each Subscribe
// builds its own chain, so stateful operators (first, skip, throttle, pairwise) keep state per
// subscriber. Time-based operators read the current engine's clock.
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/rx/subject.h"
#include "platform/rx/subscription.h"

namespace engine {

struct Unit {
  friend bool operator==(Unit, Unit) { return true; }
};

// Clock queries for the time-based operators (defined by the frame loop).
double StreamTimeSeconds();
long long StreamFrameCount();
constexpr double kTimeEpsilon = 1e-6;

template <class T>
class Observable {
 public:
  using Sink = std::function<void(const T&)>;
  using SubscribeFn = std::function<Subscription(Sink)>;

  Observable() = default;
  explicit Observable(SubscribeFn subscribe) : subscribe_(std::move(subscribe)) {}
  static Observable FromSubject(const Subject<T>& subject) {
    const Subject<T>* s = &subject;
    return Observable([s](Sink sink) { return s->Subscribe(std::move(sink)); });
  }

  Subscription Subscribe(Sink sink) const {
    if (!subscribe_) return {};
    return subscribe_(std::move(sink));
  }
  explicit operator bool() const { return static_cast<bool>(subscribe_); }

  Observable Where(std::function<bool(const T&)> predicate) const {
    auto src = *this;
    return Observable([src, predicate](Sink sink) {
      return src.Subscribe([predicate, sink = std::move(sink)](const T& v) {
        if (predicate(v)) sink(v);
      });
    });
  }

  template <class F>
  auto Select(F map) const -> Observable<std::decay_t<std::invoke_result_t<F, const T&>>> {
    using U = std::decay_t<std::invoke_result_t<F, const T&>>;
    auto src = *this;
    return Observable<U>([src, map](typename Observable<U>::Sink sink) {
      return src.Subscribe([map, sink = std::move(sink)](const T& v) { sink(map(v)); });
    });
  }

  // Only the first n values, then the upstream connection ends.
  Observable Take(int n) const {
    auto src = *this;
    return Observable([src, n](Sink sink) {
      struct State {
        Subscription upstream;
        int left;
        bool disposed = false;
      };
      auto state = std::make_shared<State>();
      state->left = n;
      if (n <= 0) return Subscription();
      std::weak_ptr<State> weak = state;
      state->upstream = src.Subscribe([weak, sink = std::move(sink)](const T& v) {
        auto st = weak.lock();
        if (!st || st->left <= 0) return;
        --st->left;
        if (st->left == 0) {
          auto keep = st;  // the upstream's disposal may drop the last owner
          keep->upstream.Dispose();
        }
        sink(v);
      });
      if (state->left <= 0) state->upstream.Dispose();
      return Subscription([state] { state->upstream.Dispose(); });
    });
  }
  Observable First() const { return Take(1); }

  Observable Skip(int n) const {
    auto src = *this;
    return Observable([src, n](Sink sink) {
      return src.Subscribe([left = n, sink = std::move(sink)](const T& v) mutable {
        if (left > 0) {
          --left;
          return;
        }
        sink(v);
      });
    });
  }

  // After an accepted value, values are ignored until `seconds` have passed on the engine clock.
  Observable ThrottleFirst(double seconds) const {
    auto src = *this;
    return Observable([src, seconds](Sink sink) {
      return src.Subscribe([seconds, open = std::optional<double>(), sink = std::move(sink)](const T& v) mutable {
        const double now = StreamTimeSeconds();
        if (open && now < *open + seconds - kTimeEpsilon) return;
        open = now;
        sink(v);
      });
    });
  }

  // After an accepted value in frame f, values of frames f+1 ... f+frames are ignored.
  Observable ThrottleFirstFrame(int frames) const {
    auto src = *this;
    return Observable([src, frames](Sink sink) {
      return src.Subscribe([frames, open = std::optional<long long>(), sink = std::move(sink)](const T& v) mutable {
        const long long now = StreamFrameCount();
        if (open && now <= *open + frames) return;
        open = now;
        sink(v);
      });
    });
  }

  // Pairs of (previous, current), from the second value on.
  Observable<std::pair<T, T>> Pairwise() const {
    auto src = *this;
    return Observable<std::pair<T, T>>([src](typename Observable<std::pair<T, T>>::Sink sink) {
      return src.Subscribe([prev = std::optional<T>(), sink = std::move(sink)](const T& v) mutable {
        if (prev) sink({*prev, v});
        prev = v;
      });
    });
  }

  Observable<Unit> AsUnit() const {
    return Select([](const T&) { return Unit{}; });
  }

 private:
  SubscribeFn subscribe_;
};

}  // namespace engine
