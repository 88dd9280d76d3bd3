#pragma once
// Hit tests and draw order over every enabled canvas.
//
// Draw order: root canvases by sort order; within a canvas, a parent before its children and
// earlier siblings before later ones, so later siblings draw on top. Only active objects are
// visited, and a disabled canvas (root or nested) hides its whole subtree. The topmost hit is the
// last graphic in draw order that is an enabled raycast target and contains the point.
#include <functional>
#include <glm/vec2.hpp>

#include "platform/object/handle.h"
#include "platform/ui/ui_geometry.h"

namespace engine {

class Graphic;
class Canvas;
struct ScreenInfo;

struct UiHit {
  Graphic* graphic = nullptr;  // valid for the current call only
  ObjectHandle object;
  explicit operator bool() const { return graphic != nullptr; }
};

UiHit RaycastUi(glm::vec2 screenPoint, const ScreenInfo& screen);

struct UiDrawItem {
  const Graphic& graphic;
  const Canvas& canvas;   // the root canvas
  const UiQuad& corners;  // screen pixels: bottom left, top left, top right, bottom right
};
// Every enabled graphic in draw order, bottom first.
void ForEachUiGraphic(const ScreenInfo& screen, const std::function<void(const UiDrawItem&)>& visit);

}  // namespace engine
