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
  Component& c = *component;
  c.object_ = this;
  components_.push_back(std::move(component));
  engine_->RegisterComponent(c, typeName);
  return c;
}

std::string Object::Path() const {
  std::string path = name_;
  for (Object* p = transform_.Parent().Get(); p; p = p->GetTransform().Parent().Get()) path = p->Name() + "/" + path;
  return path;
}

}  // namespace engine
