#pragma once
// Touches, the back key and the mouse as a script drives them. Each finger goes Began → (Moved or
// Stationary)… → Ended, one phase per frame, as a phone reports it.
#include <map>
#include <vector>

#include "platform/input/input.h"

namespace sim {

class ScriptedInput : public engine::InputSource {
 public:
  void Poll(long long frame, engine::InputState& state) override;

  // Each takes effect at the next poll.
  void Down(int finger, glm::vec2 position);
  void MoveTo(int finger, glm::vec2 position);
  void Up(int finger);
  void PressBack() { backPending_ = true; }
  bool FingerDown(int finger) const;
  int ActiveFingers() const { return static_cast<int>(fingers_.size()); }

 private:
  struct Finger {
    glm::vec2 position{0};
    glm::vec2 lastReported{0};
    bool began = false;     // Began not yet reported
    bool moved = false;
    bool ending = false;    // Ended to report next
  };
  std::map<int, Finger> fingers_;
  bool backPending_ = false;
};

}  // namespace sim
