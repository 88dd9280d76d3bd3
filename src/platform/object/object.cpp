/*
 * Stores an object's own state, then reports active flag changes, new parents and new components
 * to the engine. Paths are built by walking up through the transforms' parent handles.
 */
#include "platform/object/object.h"

#include "platform/loop/engine.h"
#include "platform/object/component.h"

namespace engine {

Object::Object(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)), transform_(*this) {}

Object::~Object() = default;

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  engine_->OnHierarchyActiveChanged(*this);
}

void Object::OnParentChanged() { engine_->OnHierarchyActiveChanged(*this); }

Component& Object::Attach(std::unique_ptr<Component> component, std::string_view typeName) {
  // The reference is taken before the move and stays good: moving the unique_ptr leaves the
  // component where it is.
  Component& c = *component;
  c.object_ = this;
  components_.push_back(std::move(component));
  engine_->RegisterComponent(c, typeName);
  return c;
}

std::string Object::Path() const {
  std::string path;
  PathInto(path);
  return path;
}

// One walk up sums the lengths so the string is sized once, a second fills it. Root "A" with child
// "B" gives size 3: "B" at 2, '/' at 1, "A" at 0, where no slash follows.
void Object::PathInto(std::string& out) const {
  size_t size = name_.size();
  for (const Object* p = transform_.Parent().Get(); p; p = p->GetTransform().Parent().Get()) size += p->Name().size() + 1;
  out.resize(size);
  // Written from the end: the object's own name last, each parent's before it.
  size_t end = size;
  for (const Object* o = this; o; o = o->GetTransform().Parent().Get()) {
    const std::string& name = o->Name();
    end -= name.size();
    name.copy(out.data() + end, name.size());
    if (end > 0) out[--end] = '/';
  }
}

}  // namespace engine
