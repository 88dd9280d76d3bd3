/*
 * Finds the canvas an object belongs to by climbing its parents.
 */
#include "platform/render/scene_walk.h"

#include "platform/ui/canvas.h"

namespace engine {

CanvasPlacement PlacementOf(const Object& o) {
  CanvasPlacement p;
  for (const Object* at = &o; at; at = at->GetTransform().Parent().Get()) {
    ForEachComponentOf<Canvas>(*at, [&](const Canvas& c) {
      // Each canvas higher up overwrites this, so the topmost wins.
      p.root = &c;
      if (!c.Enabled()) p.hidden = true;
    });
  }
  return p;
}

}  // namespace engine
