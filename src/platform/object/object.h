#pragma once
// A scene object: name, tag, layer, own active flag, transform and components. The engine owns it;
// code keeps an ObjectHandle, never a pointer, beyond one call.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object/handle.h"
#include "platform/object/transform.h"
#include "platform/rx/subscription.h"

namespace engine {

class Component;
class Engine;

class Object {
 public:
  Object(Engine& engine, std::string name);
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // Marked by Destroy; still present until the end of the frame.
  bool MarkedForDestroy() const { return markedForDestroy_; }

  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }
  ObjectHandle Handle() const { return handle_; }
  Engine& GetEngine() const { return *engine_; }
  // "Parent/Child/Name" from the scene root.
  std::string Path() const;
  // The same, written over `out` (its storage reused).
  void PathInto(std::string& out) const;

  template <class T, class... Args>
  T& AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponents() const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // Subscriptions that end when this object is destroyed.
  void Own(Subscription s) { owned_.Add(std::move(s)); }

  int SceneId() const { return sceneId_; }

 private:
  friend class Engine;
  friend class Transform;
  Component& Attach(std::unique_ptr<Component> component, std::string_view typeName);
  void OnParentChanged();

  Engine* engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool markedForDestroy_ = false;
  int sceneId_ = 0;
  ObjectHandle handle_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  CompositeSubscription owned_;
};

}  // namespace engine
