#pragma once
// The engine's call boundary: a throwing step, subscriber or completion action is logged and the
// frame goes on.
#include <string_view>
#include <utility>

namespace engine {

void ReportUnhandled(std::string_view where, std::string_view what);

template <class F>
bool Guarded(std::string_view where, F&& f) noexcept {
  try {
    std::forward<F>(f)();
    return true;
  } catch (const std::exception& e) {
    ReportUnhandled(where, e.what());
  } catch (...) {
    ReportUnhandled(where, "unknown exception");
  }
  return false;
}

// Guarded for calls made every frame: `where()` makes the name only when `f` throws.
template <class W, class F>
bool GuardedLazy(W&& where, F&& f) noexcept {
  try {
    std::forward<F>(f)();
    return true;
  } catch (const std::exception& e) {
    ReportUnhandled(where(), e.what());
  } catch (...) {
    ReportUnhandled(where(), "unknown exception");
  }
  return false;
}

}  // namespace engine
