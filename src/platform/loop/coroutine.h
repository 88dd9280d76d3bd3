#pragma once
// Coroutines resumed by the frame loop:
//   co_await WaitForSeconds{4};    resumed in the per-frame phase once 4 s have passed
//   co_await NextFrame{};          resumed in the next frame's per-frame phase
//   co_await WaitForEndOfFrame{};  resumed at the end of this frame
//   co_await WaitUntil{pred};      resumed in the first per-frame phase where pred() holds
// A coroutine belongs to the component that started it and ends when that component is destroyed.
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

struct WaitForSeconds {
  double seconds;
};
struct NextFrame {};
struct WaitForEndOfFrame {};
struct WaitUntil {
  std::function<bool()> condition;
};

enum class WaitKind { None, Seconds, Frame, EndOfFrame, Until };

class Coroutine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double resumeAt = 0;     // seconds, for WaitKind::Seconds
    long long fromFrame = 0; // frame of suspension, for WaitKind::Frame
    std::function<bool()> condition;
    std::exception_ptr error;

    Coroutine get_return_object() { return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    std::suspend_always await_transform(WaitForSeconds w);
    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(WaitForEndOfFrame) {
      wait = WaitKind::EndOfFrame;
      return {};
    }
    std::suspend_always await_transform(WaitUntil w) {
      wait = WaitKind::Until;
      condition = std::move(w.condition);
      return {};
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Coroutine() = default;
  explicit Coroutine(Handle h) : handle_(h) {}
  Coroutine(Coroutine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Coroutine& operator=(Coroutine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Coroutine() {
    if (handle_) handle_.destroy();
  }
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

}  // namespace engine
