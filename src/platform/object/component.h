#pragma once
// The base of every behaviour on a scene object. The engine calls the steps below in its frame
// phases; a step that throws is logged and the frame goes on.
//
//   OnCreate      once, when the object is first active in the hierarchy (for scene and template
//                 objects: after the whole tree exists)
//   OnEnable      after OnCreate, and whenever it becomes active and enabled again
//   OnFirstFrame  once, before its first OnUpdate, in the frame after creation: also when the
//                 component has been deactivated or disabled since (it is a set-up step, and
//                 held back it would undo what others set on the component in the meantime)
//   OnUpdate      every frame while active and enabled
//   OnLateUpdate  every frame after all updates and the timeline and tween phases
//   OnDisable     when it stops being active and enabled
//   OnDestroy     when its object (or itself) is removed at the end of the frame
#include <string_view>
#include <typeinfo>
#include <unordered_map>

#include "platform/object/handle.h"
#include "platform/object/object.h"
#include "platform/object/type_name.h"
#include "platform/rx/subscription.h"

namespace engine {

class Coroutine;

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Object& GetObject() const { return *object_; }
  ObjectHandle GetObjectHandle() const { return object_->Handle(); }
  Transform& GetTransform() const { return object_->GetTransform(); }
  Engine& GetEngine() const { return object_->GetEngine(); }
  ComponentHandle Handle() const { return handle_; }
  std::string_view TypeName() const { return typeName_; }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const { return enabled_ && object_->ActiveInHierarchy(); }
  bool Created() const { return created_; }
  bool Started() const { return started_; }  // its first-frame step has run

  // Subscriptions that end when this component is destroyed (not when it is disabled).
  void Own(Subscription s) { owned_.Add(std::move(s)); }
  // Runs until its first wait at once; later resumed by the frame loop; ends with this component.
  void StartCoroutine(Coroutine coroutine);

  // Throws an error naming this component and the field when a required reference is missing.
  template <class R>
  auto& Require(const R& ref, std::string_view field) const {
    if (!ref) ThrowMissing(field);
    return *ref;
  }

 protected:
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnFirstFrame() {}
  // The base steps only note that the type has none, so the frame loop stops calling them. An
  // override never calls these.
  virtual void OnUpdate() { noUpdate_ = true; }
  virtual void OnLateUpdate() { noLateUpdate_ = true; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool paused) {}

  [[noreturn]] void ThrowMissing(std::string_view field) const;

 private:
  friend class Engine;
  friend class Object;
  Object* object_ = nullptr;
  ComponentHandle handle_;
  std::string_view typeName_;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool markedForDestroy_ = false;
  bool awaitingBatch_ = false;  // its creation step waits for the end of a creation batch
  bool noUpdate_ = false;       // the type has no OnUpdate / OnLateUpdate of its own
  bool noLateUpdate_ = false;
  CompositeSubscription owned_;
};

template <class T>
Ref<T>::Ref(T* component) : handle_(component ? component->Handle() : ComponentHandle()) {}

template <class T, class... Args>
T& Object::AddComponent(Args&&... args) {
  return static_cast<T&>(Attach(std::make_unique<T>(std::forward<Args>(args)...), TypeNameOf<T>()));
}

// dynamic_cast of a component to T, for the lookups and scans below, which run every frame. A miss
// walks the type tree comparing type names, and most components looked at are not a T; whether one
// is depends on its type alone, so each type's answer is found once (per thread) and only hits are
// cast.
template <class T>
T* ComponentCast(Component* c) {
  thread_local std::unordered_map<const std::type_info*, bool> isT;
  // Scans meet runs of one type (a hierarchy of bones, of UI): the last answer is tried first.
  thread_local const std::type_info* lastType = nullptr;
  thread_local bool lastIsT = false;
  const std::type_info* type = &typeid(*c);
  if (type != lastType) {
    auto [known, added] = isT.try_emplace(type, false);
    if (added) known->second = dynamic_cast<T*>(c) != nullptr;
    lastType = type;
    lastIsT = known->second;
  }
  return lastIsT ? dynamic_cast<T*>(c) : nullptr;
}

template <class T>
T* Object::GetComponent() const {
  for (auto& c : components_)
    if (auto* t = ComponentCast<T>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (auto& child : transform_.Children())
    if (auto* o = child.Get())
      if (auto* t = o->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (auto* t : GetComponents<T>()) out.push_back(t);
  for (auto& child : transform_.Children())
    if (auto* o = child.Get())
      for (auto* t : o->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

}  // namespace engine

