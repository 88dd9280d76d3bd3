#pragma once
// What the event system delivers pointer events to: PointerEvents sources and the controls.
// A pointer's press goes to the nearest object, from the hit graphic's object up through its
// parents, that carries an active and enabled receiver; every receiver on that object hears it.
#include <glm/vec2.hpp>

#include "platform/object/component.h"

namespace engine {

struct PointerEventData {
  int pointerId = -1;     // a touch's finger id, or -1 for the mouse
  glm::vec2 position{0};  // screen pixels, origin bottom left
};

class PointerReceiver : public Component {
 protected:
  friend class EventSystem;
  virtual void HandlePointerDown(const PointerEventData&) {}
  // The pressed pointer moved (drags a slider).
  virtual void HandlePointerDrag(const PointerEventData&) {}
  virtual void HandlePointerUp(const PointerEventData&) {}
  // The pointer left this object and its children (moved off, or the touch ended).
  virtual void HandlePointerExit(const PointerEventData&) {}
  // Down and up on the same receiving object.
  virtual void HandlePointerClick(const PointerEventData&) {}
};

}  // namespace engine
