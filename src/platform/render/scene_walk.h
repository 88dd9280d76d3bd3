#pragma once
// Walks of the scene for the scene renderer: every active object, roots in creation order (the
// loaded scene and the persistent set), each parent before its children in sibling order, so the
// lists the renderer gets never depend on anything but the scene. They allocate nothing.
#include "platform/loop/engine.h"
#include "platform/object/object.h"

namespace engine {

class Canvas;

template <class Visit>
void ForEachActiveObject(const Object& o, Visit& visit) {
  if (!o.ActiveInHierarchy()) return;
  visit(o);
  for (const ObjectHandle& child : o.GetTransform().Children())
    if (const Object* c = child.Get()) ForEachActiveObject(*c, visit);
}

template <class Visit>
void ForEachActiveObject(const Engine& engine, Visit visit) {
  engine.ForEachRootObject([&](const Object& root) { ForEachActiveObject(root, visit); });
}

// Each component of type T on `o`, in order; unlike Object::GetComponents it builds no list, as
// the walks run every frame.
template <class T, class Visit>
void ForEachComponentOf(const Object& o, Visit&& visit) {
  for (const auto& c : o.Components())
    if (const auto* t = dynamic_cast<const T*>(c.get())) visit(*t);
}

// Where an object stands with respect to the UI: under no canvas, or under a root canvas that draws
// it (or hides it, when a canvas on the way is disabled).
struct CanvasPlacement {
  const Canvas* root = nullptr;  // the highest canvas above (or on) the object; null: the 3D world
  bool hidden = false;           // a disabled canvas on the way
};
CanvasPlacement PlacementOf(const Object& o);

}  // namespace engine
