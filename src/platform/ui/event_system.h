#pragma once
// The UI event system: turns each frame's touches and mouse into pointer events on UI objects.
// It runs in the input phase, right after the input is polled, so clicks and pointer events are
// delivered before any component's first-frame or update step of the frame.
//
//   EventSystem events(engine);      // one per engine; lives no longer than the engine
//   EventSystem::Current()->IsPointerOverUI(touch.fingerId)
//
// Per pointer (a touch by finger id; the mouse, id -1, only in frames without touches):
//   down    to the nearest receiving object (see pointer_receiver.h) above the hit graphic
//   drag    to the pressed object when the pointer moves
//   up      to the pressed object when the touch ends (or is cancelled, or vanishes) or the
//           mouse button is released
//   click   after up, when the pointer is released over the same receiving object it went down
//           on (not for a cancelled touch); a control that is no longer interactable does not act
//   exit    to every object the pointer leaves, deepest first, and to all it was over when a touch
//           ends
#include <glm/vec2.hpp>
#include <memory>
#include <vector>

#include "platform/object/handle.h"
#include "platform/ui/ui_raycast.h"

namespace engine {

class Engine;
struct InputState;
struct PointerEventData;

class EventSystem {
 public:
  explicit EventSystem(Engine& engine);
  ~EventSystem();
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  // The event system of the current engine, or null.
  static EventSystem* Current();

  // Whether that pointer is over a raycast-target UI element: for a touch (finger id >= 0), where
  // this frame's event pass found it (a touch that ended this frame still answers for its last
  // position); for the mouse (-1), at the mouse position now. False for a finger not touching.
  bool IsPointerOverUI(int pointerId = -1) const;
  // The topmost raycast-target graphic at a screen point.
  UiHit Raycast(glm::vec2 screenPoint) const;

  // Runs one event pass over the engine's current input (the input hook calls it every frame).
  void Process();

 private:
  struct Pointer {
    int id = -1;
    glm::vec2 position{0};
    bool overUi = false;
    std::vector<ObjectHandle> hovered;  // the hit object and its parents, deepest first
    ObjectHandle pressed;               // the receiving object of the press, if pressed
    bool isPressed = false;
    bool ended = false;  // the touch ended this frame; dropped at the next pass
    bool seen = false;   // present in this frame's touches
  };

  Pointer* FindTouch(int fingerId);
  const Pointer* FindTouch(int fingerId) const;
  void ProcessTouches(const InputState& input);
  void ProcessMouse(const InputState& input);
  void Hover(Pointer& p, glm::vec2 position);
  void Press(Pointer& p);
  void Release(Pointer& p, bool allowClick);
  void ExitAll(Pointer& p);

  Engine& engine_;
  std::shared_ptr<EventSystem*> self_;  // the input hook's way back here; cleared when gone
  std::vector<Pointer> touches_;
  std::vector<ObjectHandle> hoverChain_, hoverLeft_;  // Hover's lists, kept for their room
  Pointer mouse_;
};

}  // namespace engine
