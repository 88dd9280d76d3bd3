/*
 * Turns script calls into the touches, mouse and back key of a frame. Down, MoveTo, Up and
 * PressBack only note what is wanted; Poll reads those notes, reports one phase for each finger
 * and clears what it has reported.
 */
#include "sim/input/scripted_input.h"

namespace sim {

void ScriptedInput::Down(int finger, glm::vec2 position) {
  Finger& f = fingers_[finger];
  f = Finger{};
  f.position = f.lastReported = position;
  f.began = true;
}

void ScriptedInput::MoveTo(int finger, glm::vec2 position) {
  auto it = fingers_.find(finger);
  if (it == fingers_.end()) return;
  it->second.position = position;
  it->second.moved = true;
}

void ScriptedInput::Up(int finger) {
  auto it = fingers_.find(finger);
  if (it != fingers_.end()) it->second.ending = true;
}

bool ScriptedInput::FingerDown(int finger) const { return fingers_.count(finger) > 0; }

void ScriptedInput::Poll(long long, engine::InputState& state) {
  state.touches.clear();
  std::vector<int> finished;
  for (auto& [id, f] : fingers_) {
    engine::Touch t;
    t.fingerId = id;
    t.position = f.position;
    t.deltaPosition = f.position - f.lastReported;
    if (f.began) {
      // A finger that went down and up before a poll still reports Began first.
      t.phase = engine::TouchPhase::Began;
      t.deltaPosition = {0, 0};
      // ending stays set, so a tap made between two polls takes two of them: Began now, Ended at
      // the next.
      f.began = false;
    } else if (f.ending) {
      t.phase = engine::TouchPhase::Ended;
      finished.push_back(id);
    } else {
      t.phase = f.moved ? engine::TouchPhase::Moved : engine::TouchPhase::Stationary;
    }
    f.moved = false;
    f.lastReported = f.position;
    state.touches.push_back(t);
  }
  // Erased after the loop, since erasing inside it would invalidate the iterator in use, and
  // before the mouse is mirrored, so the button is already up in the frame that reports Ended.
  for (int id : finished) fingers_.erase(id);
  // The primary mouse button mirrors finger 0, as a desktop run would see a click.
  state.mouseButton = FingerDown(0);
  state.mouseButtonDown = false;
  for (auto& t : state.touches)
    if (t.fingerId == 0 && t.phase == engine::TouchPhase::Began) {
      state.mouseButtonDown = true;
      state.mousePosition = t.position;
    }
  if (backPending_) {
    state.keysDown.push_back(engine::Key::Escape);
    backPending_ = false;
  }
}

}  // namespace sim
