#pragma once
// This frame's input, fed by whatever drives the device (the simulator's script, a window).
// Touch positions are in screen pixels with the origin at the bottom left.
#include <glm/vec2.hpp>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  glm::vec2 position{0};
  glm::vec2 deltaPosition{0};
  TouchPhase phase = TouchPhase::Began;
};

enum class Key { Escape /* the Android back key */ };

struct InputState {
  std::vector<Touch> touches;
  bool mouseButtonDown = false;  // primary button went down this frame
  bool mouseButton = false;      // primary button held
  glm::vec2 mousePosition{0};
  std::vector<Key> keysDown;     // pressed this frame

  int TouchCount() const { return static_cast<int>(touches.size()); }
  bool GetKeyDown(Key k) const {
    for (Key d : keysDown)
      if (d == k) return true;
    return false;
  }
};

// Supplies each frame's input at the start of the input phase.
class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual void Poll(long long frame, InputState& state) = 0;
};

}  // namespace engine
