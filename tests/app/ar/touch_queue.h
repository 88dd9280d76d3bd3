#pragma once
// An input source that gives each frame exactly the touches queued for it (cancelled ones and
// several fingers included), then none.
#include <vector>

#include "platform/input/input.h"

namespace ar_test {

class TouchQueue : public engine::InputSource {
 public:
  std::vector<engine::Touch> next;

  void Poll(long long, engine::InputState& state) override {
    state.touches = std::move(next);
    next.clear();
  }
};

}  // namespace ar_test
